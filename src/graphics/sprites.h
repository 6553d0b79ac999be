// Drawing sprites into work buffers and putting a work buffer on screen.
#pragma once

#include <cstdint>

#include "graphics/screenbuffer.h"

// Video memory made equal to the buffer; then one frame of machine time.
void PresentBuffer(const ScreenBuffer* buffer);
// Every non-zero pixel of the sprite written with its top-left corner at (x, y). What would lie
// outside the 320 x 200 buffer is clipped; a sprite of width or height 0 draws nothing.
void DrawSprite(int16_t x, int16_t y, const Sprite* sprite, ScreenBuffer* target);
