// trompelino-tool export: every data file of a folder as pictures and text a person can edit.
#pragma once

#include <filesystem>
#include <ostream>

namespace tool {

// Writes into out every data file that data holds: pictures, sprites and fonts as indexed PNGs
// in the palette of the screen that shows them (a font as a sheet of its glyphs with a text
// index), each palette with its picture or, when shared, as a PNG of its 256 colours, the level
// file as it is and the record file as text. A palette data lacks is taken from below (the
// standard data; may be empty). One line a file written goes to log. Throws
// std::runtime_error naming the file that cannot be read or written.
void ExportData(const std::filesystem::path& data, const std::filesystem::path& below,
                const std::filesystem::path& out, std::ostream& log);

}  // namespace tool
