// The three bitmap fonts: 39 glyph records at a fixed stride, each a sprite record padded with
// zeros. Glyph order: the digits, the capitals A..Z, space, full stop, comma. All in the colours
// of "Trompe.pal". Called by MakeDataFiles once per run.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lettering.h"

namespace assets {

// The characters of the glyphs, in file order.
inline constexpr std::string_view kGlyphOrder = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ .,";

// "fuentep.fnt": records of 212 bytes, glyphs up to 14 x 15 (titles, panel, record table).
std::vector<uint8_t> MakeTitleFont(const Typefaces& type);
// "fuenteg.fnt": records of 326 bytes, glyphs up to 18 x 18.
std::vector<uint8_t> MakeLargeFont(const Typefaces& type);
// "fuentemp.fnt": records of 44 bytes, glyphs 6 x 7 (running text, the level name).
std::vector<uint8_t> MakeSmallFont();

}  // namespace assets
