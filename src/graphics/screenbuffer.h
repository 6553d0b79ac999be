// The picture types every screen works with.
#pragma once

#include <cstdint>

// 320 x 200 palette indices, top row first; pixel (x, y) is byte x + 320 * y.
struct ScreenBuffer {
  uint8_t pixel[64000];
};

// A sprite block: byte 0 width (1..255), byte 1 height (1..255), then width * height pixels row
// by row; 0 is transparent. Its size is always width * height + 2.
using Sprite = uint8_t;

// 256 entries of red, green, blue, each a 6-bit DAC value, written to the DAC as stored.
struct Palette {
  uint8_t value[768];
};

// The palette the fades work from; written only by LoadPalette. Zero at every program start.
extern Palette CurrentPalette;
