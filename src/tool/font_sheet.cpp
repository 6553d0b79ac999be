/*
 * Converts a font between its glyphs, an editable sheet with a text index, and the bytes of the
 * font file. MakeFontSheet draws the glyphs on a grid and writes each box into the index;
 * CutFontSheet goes by those boxes alone, so a glyph may be moved on the sheet if its line is
 * changed too. FontFile then packs the cut glyphs into records of font.width bytes, relying on the
 * size check made while cutting.
 */
#include "tool/font_sheet.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace tool {
namespace {

// Gives 39 glyphs three full rows. Sheets made with another value can still be cut, as cutting
// reads positions from the index.
constexpr int kGlyphsPerRow = 13;

}  // namespace

void MakeFontSheet(const std::vector<Glyph>& glyphs, IndexedPicture& sheet, std::string& index,
                   const DataFileInfo& font) {
  int cellWidth = 1, cellHeight = 1;
  for (const Glyph& g : glyphs) {
    cellWidth = std::max(cellWidth, g.width + 2);
    cellHeight = std::max(cellHeight, g.height + 2);
  }
  // Rounds up, so a partly filled row still counts: 39 glyphs give 51 / 13 = 3 rows, 40 would give
  // 52 / 13 = 4.
  const int rows = (static_cast<int>(glyphs.size()) + kGlyphsPerRow - 1) / kGlyphsPerRow;
  sheet.width = cellWidth * kGlyphsPerRow;
  sheet.height = cellHeight * rows;
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height), 0);
  sheet.zeroTransparent = true;
  std::ostringstream out;
  out << "# " << font.name << ": " << kGlyphCount << " glyphs in records of " << font.width
      << " bytes, drawn " << font.height << " pixels apart.\n"
      << "# Each line: glyph number, left, top, width and height of its box in the picture,\n"
      << "# and its character. A glyph's width times its height plus 2 fits in its record.\n";
  for (size_t n = 0; n < glyphs.size(); ++n) {
    const Glyph& g = glyphs[n];
    // The 1 added skips the cell's border. With cells of 10 x 12, glyph 15 is in column 2 of row
    // 1, so its box starts at left 21, top 13.
    const int left = static_cast<int>(n) % kGlyphsPerRow * cellWidth + 1;
    const int top = static_cast<int>(n) / kGlyphsPerRow * cellHeight + 1;
    for (int y = 0; y < g.height; ++y) {
      std::copy_n(g.pixels.begin() + y * g.width, g.width,
                  sheet.pixels.begin() + (top + y) * sheet.width + left);
    }
    // The sizes are bytes, which a stream would print as characters, hence int{}. The quoted
    // character is for the reader; CutFontSheet stops at the height.
    out << n << ' ' << left << ' ' << top << ' ' << int{g.width} << ' ' << int{g.height} << " '"
        << (n < kGlyphCharacters.size() ? kGlyphCharacters[n] : '?') << "'\n";
  }
  index = out.str();
}

std::vector<Glyph> CutFontSheet(const std::vector<uint8_t>& pixels, int width, int height,
                                const std::string& index, const std::string& indexName,
                                const DataFileInfo& font) {
  std::vector<Glyph> glyphs(kGlyphCount);
  std::vector<bool> seen(kGlyphCount, false);
  std::istringstream in(index);
  std::string line;
  // Blank and comment lines are counted too, so the number in a message matches the line an editor
  // shows.
  for (int number = 1; std::getline(in, line); ++number) {
    const auto fail = [&](const std::string& message) {
      throw std::runtime_error(indexName + ":" + std::to_string(number) + ": " + message);
    };
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int n = 0, left = 0, top = 0, w = 0, h = 0;
    if (!(fields >> n >> left >> top >> w >> h)) fail("expected: glyph left top width height");
    if (n < 0 || n >= kGlyphCount) fail("no glyph " + std::to_string(n) + " (0 to 38)");
    // Width and height are stored in a byte each. The bound also keeps the product below small
    // enough for an int.
    if (w < 1 || h < 1 || w > 255 || h > 255) fail("a glyph is 1 to 255 pixels wide and high");
    // The 2 is for the width and height bytes: a record of 102 bytes just holds a glyph of 10 x
    // 10.
    if (w * h + 2 > font.width) {
      fail("a glyph of " + std::to_string(w) + " x " + std::to_string(h) +
           " does not fit a record of " + std::to_string(font.width) + " bytes");
    }
    if (left < 0 || top < 0 || left + w > width || top + h > height) {
      fail("the box lies outside the picture");
    }
    Glyph& g = glyphs[static_cast<size_t>(n)];
    g.width = static_cast<uint8_t>(w);
    g.height = static_cast<uint8_t>(h);
    // Lines may come in any order, and a later line for the same glyph replaces the earlier one
    // instead of adding to its pixels.
    g.pixels.clear();
    for (int y = 0; y < h; ++y) {
      const auto row = pixels.begin() + (top + y) * width + left;
      g.pixels.insert(g.pixels.end(), row, row + w);
    }
    seen[static_cast<size_t>(n)] = true;
  }
  for (size_t n = 0; n < seen.size(); ++n) {
    if (!seen[n]) throw std::runtime_error(indexName + ": no line for glyph " + std::to_string(n));
  }
  return glyphs;
}

// Each glyph must fit its record, width * height + 2 bytes at most, or its pixels would run into
// the next record or past the end.
std::vector<uint8_t> FontFile(const std::vector<Glyph>& glyphs, const DataFileInfo& font) {
  std::vector<uint8_t> bytes(static_cast<size_t>(font.width) * glyphs.size(), 0);
  for (size_t n = 0; n < glyphs.size(); ++n) {
    auto at = bytes.begin() + static_cast<std::ptrdiff_t>(n * font.width);
    *at++ = glyphs[n].width;
    *at++ = glyphs[n].height;
    std::copy(glyphs[n].pixels.begin(), glyphs[n].pixels.end(), at);
  }
  return bytes;
}

}  // namespace tool
