#include "graphics/sprites.h"

#include <algorithm>
#include <cstring>

#include "graphics/pictures.h"
#include "pc/services.h"

void PresentBuffer(const ScreenBuffer* buffer) {
  ShowImage(buffer);
  pc::PassTime(pc::kFrameUs);
}

namespace {

// 0xFF in each byte of the word that is not zero, 0 in the others.
uint64_t OpaqueBytes(uint64_t pixels) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  const uint64_t top = (((pixels & kLow7) + kLow7) | pixels) & ~kLow7;
  return (top >> 7) * 0xFF;
}

}  // namespace

void DrawSprite(int16_t x, int16_t y, const Sprite* sprite, ScreenBuffer* target) {
  const int w = sprite[0], h = sprite[1];
  // Whatever falls outside the screen is clipped, never written elsewhere: a change from the
  // original, which drew unclipped (docs/faithful.md).
  const int left = std::max(0, -x), right = std::min(w, 320 - x);
  const int top = std::max(0, -y), bottom = std::min(h, 200 - y);
  for (int row = top; row < bottom; ++row) {
    const uint8_t* source = sprite + 2 + row * w;
    uint8_t* line = target->pixel + 320 * (y + row);
    int column = left;
    // Eight pixels at a time, the transparent ones keeping what is under them.
    for (; column + 8 <= right; column += 8) {
      uint64_t pixels = 0, under = 0;
      std::memcpy(&pixels, source + column, 8);
      std::memcpy(&under, line + x + column, 8);
      const uint64_t opaque = OpaqueBytes(pixels);
      under = (pixels & opaque) | (under & ~opaque);
      std::memcpy(line + x + column, &under, 8);
    }
    for (; column < right; ++column) {
      if (source[column] != 0) line[x + column] = source[column];
    }
  }
}
