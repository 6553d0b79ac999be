// Palettes built from colour ramps, and the 6-bit file form the VGA DAC takes.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace assets {

struct Rgb {
  uint8_t r, g, b;
};

// A run of palette entries from dark (first) to light (first + count - 1).
struct Ramp {
  uint8_t first = 0;
  uint8_t count = 1;

  // The entry nearest to shade t (0 darkest, 1 lightest; clamped).
  uint8_t At(float t) const;
  // The entry for shade t at pixel (x, y) with a 4 x 4 ordered dither, so that a smooth shade
  // falls between two neighbouring entries in a fine pattern instead of a band.
  uint8_t Dither(float t, int x, int y) const;
};

// 256 entries of red, green, blue, each 0..63: the bytes of a .pal file.
using Palette = std::array<uint8_t, 768>;

// Called by each picture maker to lay out its palette; entry 0 is always black, because the game
// wipes and clears with index 0.
class PaletteBuilder {
 public:
  PaletteBuilder();
  // One entry of 8-bit colour; returns its index.
  uint8_t Add(Rgb colour);
  // count entries running through the stops, evenly spaced; returns the ramp.
  Ramp AddRamp(std::initializer_list<Rgb> stops, int count);
  // The palette in 6-bit DAC values; entries never added are black.
  Palette Build() const;

 private:
  std::vector<Rgb> entries_;
};

}  // namespace assets
