// trompelino-tool import: the pictures and texts of an export made into data files again.
#pragma once

#include <filesystem>
#include <ostream>

namespace tool {

// Reads src, a folder written by export or one file of it, and writes the data files it stands
// for into data. A PNG is taken in the palette of its data file: its indices where its colours
// are that palette's, else each pixel as the palette's entry of its colour. That palette comes
// from src, else from data, else from below (the standard data; may be empty). A picture that
// carries its own palette writes that palette too. Sizes are those the game's positions
// assume. One line a file written goes to log, and one a file skipped to warnings. Throws
// std::runtime_error naming the file, and for a colour not in the palette the first pixel.
void ImportData(const std::filesystem::path& src, const std::filesystem::path& data,
                const std::filesystem::path& below, std::ostream& log, std::ostream& warnings);

}  // namespace tool
