// PNG files of the tool: indexed pictures written in a game palette, and any PNG read back as
// palette indices where it has them and as RGBA colours for every pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/screenbuffer.h"

namespace tool {

struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;   // width * height palette indices, top row first
  Palette palette{};             // 6-bit DAC values, as the game stores them
  bool zeroTransparent = false;  // sprites and glyphs: index 0 is never drawn
};

// An 8-bit indexed PNG carrying all 256 colours of the palette. Throws std::runtime_error
// naming the file when it cannot be written or when a palette value does not fit in 6 bits.
void WriteIndexedPng(const std::string& path, const IndexedPicture& picture);

struct PngPixels {
  int width = 0, height = 0;
  bool indexed = false;
  std::vector<uint8_t> indices;  // indexed PNGs: one per pixel
  std::vector<uint8_t> rgb;      // indexed PNGs: the colours of their palette, 3 per entry
  std::vector<uint8_t> alpha;    // indexed PNGs: the opacity of their first entries
  std::vector<uint8_t> rgba;     // every PNG: 4 bytes per pixel
};

// Throws std::runtime_error naming the file when it cannot be read as a PNG.
PngPixels ReadPng(const std::string& path);

// The 6-bit DAC value that an 8-bit colour value stands for.
uint8_t DacValue(uint8_t v);

}  // namespace tool
