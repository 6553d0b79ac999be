// A font file as a picture of its 39 glyphs and a small text index of where each glyph lies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tool/catalogue.h"
#include "tool/png_file.h"

namespace tool {

struct Glyph {
  uint8_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height, row by row
};

// The glyphs in rows of 13, each in a cell one pixel larger all round than the largest glyph.
// The index has a comment header and one line a glyph: "N X Y WIDTH HEIGHT 'C'".
void MakeFontSheet(const std::vector<Glyph>& glyphs, IndexedPicture& sheet, std::string& index,
                   const DataFileInfo& font);

// The glyphs cut out of a sheet by its index. Throws std::runtime_error with the index's file
// name and line for a line that cannot be read, a box outside the sheet, a glyph that does not
// fit its record, or a missing glyph.
std::vector<Glyph> CutFontSheet(const std::vector<uint8_t>& pixels, int width, int height,
                                const std::string& index, const std::string& indexName,
                                const DataFileInfo& font);

// The font file: each glyph's sprite record at its place, the rest of each record zero.
std::vector<uint8_t> FontFile(const std::vector<Glyph>& glyphs, const DataFileInfo& font);

}  // namespace tool
