// trompelino-tool import: the pictures and texts of an export made into data files again.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tool/gamefiles.h"

namespace tool {

// What one import found wrong, one line a problem, in file order; what() is them all, one a line,
// and a last line saying that nothing was imported.
struct ImportProblems : Problems {
  explicit ImportProblems(std::vector<std::string> found);
};

// Reads src, a folder written by export or one file of it, and writes the data files it stands
// for into data. A PNG is taken in the palette of its data file: its indices where its colours
// are that palette's, else each pixel as the palette's entry of its colour. That palette comes
// from src, else from data, else from below (the standard data; may be empty). A picture that
// carries its own palette writes that palette too. Sizes are those the game's positions
// assume. One line a file written goes to log, and one a file skipped to warnings.
// Every file is read and made into its data before anything is written: when any of them cannot
// be, nothing is written and ImportProblems names every file that cannot (a colour not in the
// palette by its first pixel and the count of such pixels). Other failures (src missing, a write
// that fails) throw std::runtime_error naming the file.
void ImportData(const std::filesystem::path& src, const std::filesystem::path& data,
                const std::filesystem::path& below, std::ostream& log, std::ostream& warnings);

}  // namespace tool
