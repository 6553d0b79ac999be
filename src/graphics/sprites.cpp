#include "graphics/sprites.h"

#include "graphics/pictures.h"
#include "platform/pc/pc.h"

void PresentBuffer(const ScreenBuffer* buffer) {
  ShowImage(buffer);
  pc::PassTime(pc::kFrameUs);
}

void DrawSprite(int16_t x, int16_t y, const Sprite* sprite, ScreenBuffer* target) {
  const int w = sprite[0], h = sprite[1];
  const uint8_t* source = sprite + 2;
  for (int row = 0; row < h; ++row) {
    const int ty = y + row;
    for (int column = 0; column < w; ++column) {
      const uint8_t p = *source++;
      const int tx = x + column;
      // Whatever falls outside the screen is clipped, never written elsewhere.
      if (p != 0 && tx >= 0 && tx < 320 && ty >= 0 && ty < 200) target->pixel[tx + 320 * ty] = p;
    }
  }
}
