/*
 * Lays out palettes as runs of shades and picks entries from them by brightness. PaletteBuilder
 * appends colours in 8 bits, AddRamp returns where its run lies, and Build converts everything to
 * 6 bits at the end. A Ramp holds only indices, so it suits just the palette it was added to.
 */
#include "palette.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assets {
namespace {

// Ranks 0 to 15, each once, spread so that neighbouring pixels differ strongly.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

uint8_t Mix(uint8_t a, uint8_t b, float f) {
  return static_cast<uint8_t>(
      std::lround(static_cast<float>(a) * (1.0f - f) + static_cast<float>(b) * f));
}

// Adding 127 rounds to nearest: 128 becomes 32 and 255 becomes 63.
uint8_t SixBit(uint8_t v) {
  return static_cast<uint8_t>((v * 63 + 127) / 255);
}

}  // namespace

uint8_t Ramp::At(float t) const {
  const float pos = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(count - 1);
  return static_cast<uint8_t>(first + std::lround(pos));
}

uint8_t Ramp::Dither(float t, int x, int y) const {
  const float pos = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(count - 1);
  const int base = static_cast<int>(std::floor(pos));
  // Thresholds run from 1/32 to 31/32. At position 5.25, four pixels of each sixteen take entry 6
  // and the rest entry 5.
  const float threshold = (static_cast<float>(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f;
  const int step = std::min(base + (pos - static_cast<float>(base) > threshold ? 1 : 0), count - 1);
  return static_cast<uint8_t>(first + step);
}

PaletteBuilder::PaletteBuilder() : entries_{{0, 0, 0}} {}

uint8_t PaletteBuilder::Add(Rgb colour) {
  // Keeps every returned index within a byte.
  if (entries_.size() >= 256) throw std::logic_error("palette full");
  entries_.push_back(colour);
  return static_cast<uint8_t>(entries_.size() - 1);
}

Ramp PaletteBuilder::AddRamp(std::initializer_list<Rgb> stops, int count) {
  if (stops.size() < 2 || count < 2)
    throw std::logic_error("a ramp needs two stops and two entries");
  const std::vector<Rgb> s(stops);
  // Taken before the loop adds entries, so it is the index of the darkest one.
  const auto first = static_cast<uint8_t>(entries_.size());
  for (int i = 0; i < count; ++i) {
    const float pos =
        static_cast<float>(i) / static_cast<float>(count - 1) * static_cast<float>(s.size() - 1);
    // Capped so that k + 1 exists: with three stops the last entry has pos 2, giving k = 1 and f =
    // 1, exactly the final stop.
    const auto k = std::min(static_cast<size_t>(pos), s.size() - 2);
    const float f = pos - static_cast<float>(k);
    Add({Mix(s[k].r, s[k + 1].r, f), Mix(s[k].g, s[k + 1].g, f), Mix(s[k].b, s[k + 1].b, f)});
  }
  return {first, static_cast<uint8_t>(count)};
}

Palette PaletteBuilder::Build() const {
  Palette p{};
  for (size_t i = 0; i < entries_.size(); ++i) {
    p[3 * i] = SixBit(entries_[i].r);
    p[3 * i + 1] = SixBit(entries_[i].g);
    p[3 * i + 2] = SixBit(entries_[i].b);
  }
  return p;
}

}  // namespace assets
