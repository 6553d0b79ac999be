/*
 * Builds each file's bytes in memory and touches no disk. Sprites and glyphs share one layout, a
 * width byte, a height byte and then the pixels. Both kinds of font go through one builder and
 * differ in the colour step between glyphs.
 */
#include "data_files.h"

namespace testing_support {
namespace {

constexpr size_t kGlyphs = 39;

std::vector<uint8_t> Font(size_t recordSize, uint8_t first, uint8_t step) {
  std::vector<uint8_t> bytes(kGlyphs * recordSize, 0);
  // The rest of each record stays zero, so glyph n begins at n * recordSize.
  for (size_t n = 0; n < kGlyphs; ++n) {
    bytes[n * recordSize] = 1;
    bytes[n * recordSize + 1] = 1;
    bytes[n * recordSize + 2] = static_cast<uint8_t>(first + n * step);
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> PictureFile(uint8_t colour) {
  return std::vector<uint8_t>(64000, colour);
}

std::vector<uint8_t> PaletteFile(uint8_t value) {
  return std::vector<uint8_t>(768, value);
}

std::vector<uint8_t> PixelSprite(uint8_t colour) {
  return {1, 1, colour};
}

std::vector<uint8_t> FontFile(size_t recordSize, uint8_t colour) {
  return Font(recordSize, colour, 0);
}

std::vector<uint8_t> NumberedFontFile(size_t recordSize, uint8_t first) {
  return Font(recordSize, first, 1);
}

std::vector<uint8_t> RecordFile(const std::vector<Record>& records) {
  std::vector<uint8_t> bytes;
  for (const Record& r : records) {
    std::vector<uint8_t> entry(9, 0);
    entry[0] = static_cast<uint8_t>(r.name.size());
    // An eight-letter name stores length 8 but six letters; a short one leaves zeros behind it.
    for (size_t k = 0; k < r.name.size() && k < 6; ++k)
      entry[1 + k] = static_cast<uint8_t>(r.name[k]);
    // Low byte first: 300 is stored as 0x2C, 0x01.
    entry[7] = static_cast<uint8_t>(r.score & 0xFF);
    entry[8] = static_cast<uint8_t>((r.score >> 8) & 0xFF);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  return bytes;
}

}  // namespace testing_support
