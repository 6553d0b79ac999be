/*
 * Tells whether a script's condition holds for the machine at the moment of the call, and writes
 * out the text screen as lines. ConditionHolds takes one view from pc::Display and picks the test
 * by the condition's kind. The two kinds that name a file load it into the condition first, so
 * later checks compare with the same bytes. Nothing here waits or repeats a check.
 */
#include "host/script/script_checks.h"

#include <algorithm>
#include <iterator>

#include "host/shared/bounded_file.h"
#include "pc/pc.h"

namespace host {
namespace {

// Far more than the largest dump, picture or palette a condition compares with.
constexpr size_t kLargestComparedFile = 1 << 20;

// A failed read leaves fileRead false, so the next check tries the file again.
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
  // The size is tested first, since std::equal would otherwise read past the end of a shorter
  // file. Bytes after the first n are ignored.
  return c.file.size() >= n && std::equal(memory, memory + n, c.file.begin());
}

// Each row is searched alone, so a literal that runs on into the next row is not found.
bool TextOnScreen(const pc::DisplayView& view, const std::string& literal) {
  char line[pc::kTextColumns];
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      line[column] = static_cast<char>(view.text[row][column][0]);
    }
    if (std::string_view(line, sizeof line).find(literal) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

// False means either that the condition does not hold or that its file could not be read; only
// problem tells the two apart.
bool ConditionHolds(Condition& c, const ProgramStatus& program, CheckProblem& problem) {
  const pc::DisplayView m = pc::Display();
  switch (c.kind) {
    case ConditionKind::Exit:
      return program.ended && (c.anyExitCode || program.exitCode == c.exitCode);
    case ConditionKind::ModeText:
      return m.mode == pc::kTextMode;
    case ConditionKind::ModeGraphics:
      return m.mode == pc::kGraphicsMode;
    case ConditionKind::Text:
      return TextOnScreen(m, c.text);
    case ConditionKind::DacBlack:
      return std::all_of(m.dac, m.dac + pc::kDacBytes, [](uint8_t v) { return v == 0; });
    case ConditionKind::DacFile:
      return ReadFile(c, problem) && StartsFile(c, m.dac, pc::kDacBytes);
    case ConditionKind::VramFile:
      return ReadFile(c, problem) && StartsFile(c, m.vram, pc::kVideoBytes);
    case ConditionKind::Pixel:
      // The index relies on the ranges ParseCondition enforces: x to 319 and y to 199.
      return m.vram[c.x + pc::kScreenWidth * c.y] == c.colour;
    case ConditionKind::PointerShown:
      return m.pointerShown;
    case ConditionKind::PointerHidden:
      return !m.pointerShown;
    case ConditionKind::KeysEmpty:
      return m.keystrokesWaiting == 0;
  }
  return false;
}

std::string TextScreenLines() {
  const pc::DisplayView view = pc::Display();
  std::string lines;
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (const auto& cell : view.text[row]) lines += static_cast<char>(cell[0]);
    lines += '\n';
  }
  return lines;
}

}  // namespace host
