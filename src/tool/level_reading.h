// The levels of a level file as the game reads them, and the file's lines as the game splits
// them, for the checker and the level sheet.
#pragma once

#include <string>
#include <vector>

#include "game/levels.h"
#include "runtime/shortstring.h"

namespace tool {

struct Level {
  int numberLine = 0;  // the line of its number; the name and the eight rows follow
  ShortString<2> number;
  ShortString<20> name;
  BrickGrid grid;
};

struct LevelFile {
  std::vector<Level> levels;
  bool endLine = false;            // the "EN" line was reached
  int lastLine = 0;                // the "EN" line, or the last line of the text
  std::vector<std::string> lines;  // each line's characters (up to 255), numbered from 1
};

// Within RunOnPc: "fases.txt" from its first level on, read with the game's own level steps
// until the "EN" line or the end of the text, and its lines split by the game's line reader.
LevelFile ReadLevelFile();

}  // namespace tool
