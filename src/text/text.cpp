/*
 * Draws a string by turning each character into a glyph index, and that into the byte offset of a
 * fixed-size record in the chosen font file.
 */
#include "text/text.h"

#include "graphics/pictures.h"
#include "graphics/sprites.h"

namespace {

struct Font {
  std::string_view file;
  int16_t recordSize;
  int16_t advance;
};

Font FontFor(uint8_t font) {
  if (font == 1) return {"fuentep.fnt", 212, 14};
  if (font == 2) return {"fuenteg.fnt", 326, 18};
  return {"fuentemp.fnt", 44, 7};
}

}  // namespace

uint8_t GlyphIndex(uint8_t c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - 48);
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 55);
  if (c == '.') return 37;
  if (c == ',') return 38;
  return 36;
}

void DrawText(std::string_view text, int16_t x, int16_t y, uint8_t font, ScreenBuffer* target) {
  const Font f = FontFor(font);
  if (text.empty()) return;
  for (const char c : text) {
    // The largest offset is the comma's in font 2, 38 * 326 = 12388, which fits int16_t.
    const auto offset = static_cast<int16_t>(GlyphIndex(static_cast<uint8_t>(c)) * f.recordSize);
    Sprite* glyph = nullptr;
    LoadSprite(f.file, offset, glyph);
    DrawSprite(x, y, glyph, target);
    x = static_cast<int16_t>(x + f.advance);
    FreeSprite(glyph);
  }
}
