// trompelino-tool check: a data folder (or a mod over the data) read the way the game reads it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tool/gamefiles.h"

namespace tool {

struct Problem {
  std::string file;  // the path of the file, as found in its folder
  int line = 0;      // 0 for a file without lines
  bool error = false;
  std::string message;  // UTF-8: a character of a file is shown as its code page 437 character
  bool cause = false;   // the root of other problems of its file: told before them
};

// Every file the game opens, looked up in the folders in order: there, of its format and of the
// size the game's positions assume; the level file line by line; the record file. Errors are
// what stops the game or breaks it (a missing, unreadable or short file, a wrong size, a level
// file without its end); the rest are warnings. The causes come first, then the errors, then the
// warnings, each in file order. A message says what to do where there is something to do: a
// folder lacking most files is told, once, to be checked as a mod; a name near a data file's is
// named. levelFile, when given, is the level file instead of any fases.txt of the folders, and
// is reported under its own path.
std::vector<Problem> CheckData(const Folders& folders, const std::filesystem::path& levelFile = {});

// "FILE:LINE: error: message", or "FILE: warning: message" for a file without lines.
std::string FormatProblem(const Problem& problem);

}  // namespace tool
