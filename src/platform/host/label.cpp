/*
 * Computes where a label's plate goes and which of its pixels belong to letters, leaving the
 * drawing to the caller.
 */
#include "platform/host/label.h"

#include <algorithm>
#include <cstdint>

#include "platform/host/console_font.h"

namespace host {
namespace {

constexpr int kGlyphWidth = 8, kGlyphHeight = 16, kMargin = 4;

}  // namespace

// "PAUSA" on a 320 x 200 picture gives a box 48 x 24 at left 136, top 16.
LabelBox PlaceLabel(std::string_view text, int pictureWidth, int pictureHeight) {
  const int width = static_cast<int>(text.size()) * kGlyphWidth + 2 * kMargin;
  const int height = kGlyphHeight + 2 * kMargin;
  return {(pictureWidth - width) / 2, std::max(0, pictureHeight / 10 - kMargin), width, height};
}

bool LabelLetter(std::string_view text, int x, int y) {
  const int column = x - kMargin, row = y - kMargin;
  // Negative columns must go before the division, which would round -1 / 8 to glyph 0.
  if (column < 0 || row < 0 || row >= kGlyphHeight) return false;
  const auto at = static_cast<size_t>(column / kGlyphWidth);
  if (at >= text.size()) return false;
  // The cast keeps CP437 codes above 127 from becoming negative indexes where char is signed.
  const uint8_t bits = kConsoleFont[static_cast<uint8_t>(text[at])][row];
  return (bits & (0x80 >> (column % kGlyphWidth))) != 0;
}

}  // namespace host
