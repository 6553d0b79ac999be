// "Trompe.pal", the palette shared by the playfield, configuration, information and record
// screens, every sprite and every font: index 0 black, then fifteen ramps of fifteen entries.
#pragma once

#include "palette.h"

namespace assets {

struct TrompeColours {
  Ramp grey, blue, cyan, red, green, yellow, violet;  // the balls, paddles and bricks
  Ramp gold, cream, brown;                            // lettering and its extruded sides
  Ramp navy, steel, slate, fire, dusk;                // backgrounds, metal, dark armour, glows
  uint8_t ink;  // near-black, for outlines that must not be transparent
};

// Called by every maker that paints in the shared palette; the same ramps on every call.
const TrompeColours& Trompe();
// The bytes of "Trompe.pal".
Palette TrompePalette();

}  // namespace assets
