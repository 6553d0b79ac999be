// Text in the game's three bitmap fonts. Font 1 is "fuentep.fnt", 2 "fuenteg.fnt", any other
// value "fuentemp.fnt". Each character loads its glyph from the font file, draws it and
// releases it: no cache, no file held open.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/screenbuffer.h"

// Character k drawn at (x + k * advance, y); characters outside the set use the space glyph.
void DrawText(std::string_view text, int16_t x, int16_t y, uint8_t font, ScreenBuffer* target);

// The glyph index of a character: digits 0..9, A..Z 10..35, space 36, '.' 37, ',' 38; any other
// byte 36.
uint8_t GlyphIndex(uint8_t character);
