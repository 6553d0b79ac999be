// The data files the unit tests give the game, as small as the game allows: pictures and
// palettes of one value, one-pixel sprites, fonts of one-pixel glyphs, and record files. Each
// returns the file's bytes, for MachineTest::WriteFile or to compare with what the game wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The glyph record of each font: font 1 "fuentep.fnt", font 2 "fuenteg.fnt", font 3
// "fuentemp.fnt".
constexpr size_t kFont1Record = 212;
constexpr size_t kFont2Record = 326;
constexpr size_t kFont3Record = 44;

// A ".dib" picture, every pixel of one colour.
std::vector<uint8_t> PictureFile(uint8_t colour);
// A ".pal" palette, every byte one value.
std::vector<uint8_t> PaletteFile(uint8_t value);
// A ".spr" sprite of one pixel.
std::vector<uint8_t> PixelSprite(uint8_t colour);

// A font whose 39 glyphs are one pixel each, all of one colour.
std::vector<uint8_t> FontFile(size_t recordSize, uint8_t colour);
// A font whose glyph n is one pixel of colour first + n, so a drawn glyph says which it is.
std::vector<uint8_t> NumberedFontFile(size_t recordSize, uint8_t first);

// One record of "records.dat": the length byte is the name's length, even above 6; the name's
// first six characters follow, then the score's low 16 bits.
struct Record {
  std::string name;
  int score;
};
std::vector<uint8_t> RecordFile(const std::vector<Record>& records);

}  // namespace testing_support
