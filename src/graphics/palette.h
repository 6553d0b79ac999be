// Palette programming and screen effects: every change of the colours on screen.
#pragma once

#include <cstdint>

#include "graphics/screenbuffer.h"

// Waits for a vertical retrace (none when one is under way), then loads all 256 DAC entries.
void SetPalette(const Palette& palette);
// steps + 1 loads from black up to exactly CurrentPalette / from CurrentPalette down to black.
// A negative count does nothing; 0 loads the end palette once.
void FadeIn(int16_t steps);
void FadeOut(int16_t steps);
// One load of 768 zeros; CurrentPalette keeps its contents.
void BlackPalette();
// The closing wipe: 101 passes of a 30 ms wait and two rows set to colour 0, outside in.
void CloseCurtain();
// Video memory byte 320 * y + x - 1 (x counted from 1) set to the colour.
void PutPixel(uint16_t x, uint16_t y, uint8_t colour);
