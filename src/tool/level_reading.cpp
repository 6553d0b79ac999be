/*
 * Reads the level file in two separate passes: Lines splits it into plain lines, and ReadLevelFile
 * then steps through it with the game's own level reading, giving each level the line of its
 * number.
 */
#include "tool/level_reading.h"

#include "runtime/files.h"

namespace tool {
namespace {

constexpr const char* kLevelFile = "fases.txt";

std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  TextFile f;
  OpenTextFile(f, kLevelFile);
  for (;;) {
    const uint32_t start = f.position;
    char chars[255];
    uint8_t length = 0;
    ReadText(f, chars, sizeof chars, length);
    SkipLine(f);
    // Every line takes at least its carriage return: a line that takes nothing is the end.
    if (f.position == start) break;
    lines.emplace_back(chars, length);
  }
  CloseTextFile(f);
  return lines;
}

}  // namespace

LevelFile ReadLevelFile() {
  LevelFile file;
  file.lines = Lines();
  TextFile f;
  Level level;
  OpenLevelFile(f, 1, level.number);
  bool more = f.position != 0;
  int line = 1;
  while (more && !(level.number == "EN")) {
    level.numberLine = line;
    ReadLevel(f, level.name, level.grid);
    file.levels.push_back(level);
    line += 10;
    const uint32_t before = f.position;
    ReadLineAfterLevel(f, level.number);
    more = f.position != before;
  }
  file.endLine = more;
  // Without an "EN" line the count of lines stands in, 0 for an empty text.
  file.lastLine = more ? line : static_cast<int>(file.lines.size());
  CloseTextFile(f);
  return file;
}

}  // namespace tool
