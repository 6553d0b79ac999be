// trompelino-tool check: a data folder (or a mod over the data) read the way the game reads it.
#pragma once

#include <string>
#include <vector>

#include "tool/gamefiles.h"

namespace tool {

struct Problem {
  std::string file;  // the path of the file, as found in its folder
  int line = 0;      // 0 for a file without lines
  bool error = false;
  std::string message;
};

// Every file the game opens, looked up in the folders in order: there, of its format and of the
// size the game's positions assume; the level file line by line; the record file. Errors are
// what stops the game or breaks it (a missing, unreadable or short file, a wrong size, a level
// file without its end); the rest are warnings.
std::vector<Problem> CheckData(const Folders& folders);

// "FILE:LINE: error: message", or "FILE: warning: message" for a file without lines.
std::string FormatProblem(const Problem& problem);

}  // namespace tool
