/*
 * Answers the conditions of `until` and `expect` commands by comparing them with the emulated
 * machine as it is at the moment of the call. ConditionHolds picks the test by kind; only the file
 * kinds keep anything between calls, as their bytes are stored in the Condition itself. The caller
 * should therefore pass the same Condition at each check. TextScreenLines gives the text screen as
 * lines instead of judging it.
 */
#include "platform/host/script_checks.h"

#include <algorithm>
#include <iterator>

#include "platform/host/bounded_file.h"
#include "platform/pc/pc.h"

namespace host {
namespace {

// Far more than the largest dump, picture or palette a condition compares with.
constexpr size_t kLargestComparedFile = 1 << 20;

// A failed read leaves fileRead false, so the next check of the same condition tries the file
// again.
bool ReadFile(Condition& c, CheckProblem& problem) {
  if (!c.fileRead) {
    std::string bytes;
    const FileRead read = ReadBoundedFile(c.text, kLargestComparedFile, bytes, problem.message);
    if (read != FileRead::Done) {
      problem.refused = read == FileRead::Refused;
      return false;
    }
    c.file.assign(bytes.begin(), bytes.end());
    c.fileRead = true;
  }
  return true;
}

// The first n bytes of the file equal the memory; a shorter file never does.
bool StartsFile(const Condition& c, const uint8_t* memory, size_t n) {
  // The size is tested first because std::equal, given no end for the file, would read past a
  // shorter one.
  return c.file.size() >= n && std::equal(memory, memory + n, c.file.begin());
}

// Each row is searched by itself, so a literal that wraps onto the next row is not found. Only
// byte 0 of a cell is compared.
bool TextOnScreen(const std::string& literal) {
  const pc::Machine& m = pc::State();
  char line[80];
  for (const auto& row : m.text) {
    for (size_t column = 0; column < 80; ++column) line[column] = static_cast<char>(row[column][0]);
    if (std::string_view(line, sizeof line).find(literal) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool ConditionHolds(Condition& c, const ProgramStatus& program, CheckProblem& problem) {
  const pc::Machine& m = pc::State();
  switch (c.kind) {
    case ConditionKind::Exit:
      return program.ended && (c.anyExitCode || program.exitCode == c.exitCode);
    case ConditionKind::ModeText:
      return m.mode == 0x03;
    case ConditionKind::ModeGraphics:
      return m.mode == 0x13;
    case ConditionKind::Text:
      return TextOnScreen(c.text);
    case ConditionKind::DacBlack:
      return std::all_of(std::begin(m.dac), std::end(m.dac), [](uint8_t v) { return v == 0; });
    case ConditionKind::DacFile:
      return ReadFile(c, problem) && StartsFile(c, m.dac, sizeof m.dac);
    case ConditionKind::VramFile:
      return ReadFile(c, problem) && StartsFile(c, m.vram, sizeof m.vram);
    case ConditionKind::Pixel:
      // Rows are 320 bytes: x 10, y 2 is byte 650. Nothing here checks the range, so x and y must
      // already lie on the screen.
      return m.vram[c.x + 320 * c.y] == c.colour;
    case ConditionKind::PointerShown:
      return pc::PointerShown();
    case ConditionKind::PointerHidden:
      return !pc::PointerShown();
    case ConditionKind::KeysEmpty:
      return m.keyCount == 0;
  }
  return false;
}

// Rows keep their full width, trailing blanks included, and the bytes are not converted.
std::string TextScreenLines() {
  std::string lines;
  for (const auto& row : pc::State().text) {
    for (const auto& cell : row) lines += static_cast<char>(cell[0]);
    lines += '\n';
  }
  return lines;
}

}  // namespace host
