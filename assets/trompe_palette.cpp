/*
 * Builds the shared palette and its named ramps once and hands out both. Build makes them from a
 * single PaletteBuilder, so the indices in the ramps match the entries of the palette. Shared
 * keeps the result, and the two public functions read from it.
 */
#include "trompe_palette.h"

namespace assets {
namespace {

struct Built {
  TrompeColours colours;
  Palette palette;
};

Built Build() {
  PaletteBuilder b;
  TrompeColours c{};
  c.grey = b.AddRamp({{14, 14, 18}, {128, 130, 140}, {255, 255, 255}}, 15);
  c.blue = b.AddRamp({{4, 6, 48}, {28, 64, 200}, {120, 170, 255}, {225, 240, 255}}, 15);
  c.cyan = b.AddRamp({{0, 24, 44}, {0, 130, 190}, {80, 220, 255}, {225, 255, 255}}, 15);
  c.red = b.AddRamp({{48, 0, 4}, {200, 24, 24}, {255, 110, 80}, {255, 225, 200}}, 15);
  c.green = b.AddRamp({{0, 34, 8}, {24, 160, 40}, {130, 240, 90}, {230, 255, 210}}, 15);
  c.yellow = b.AddRamp({{60, 36, 0}, {220, 180, 0}, {255, 240, 70}, {255, 255, 220}}, 15);
  c.violet = b.AddRamp({{30, 0, 48}, {130, 40, 200}, {200, 130, 255}, {245, 225, 255}}, 15);
  c.gold = b.AddRamp({{70, 20, 0}, {200, 100, 0}, {255, 190, 30}, {255, 250, 190}}, 15);
  c.navy = b.AddRamp({{2, 3, 16}, {14, 22, 64}, {40, 60, 130}, {110, 140, 210}}, 15);
  c.steel = b.AddRamp({{18, 22, 34}, {84, 94, 122}, {168, 178, 204}, {248, 250, 255}}, 15);
  c.slate = b.AddRamp({{10, 10, 14}, {44, 46, 58}, {96, 100, 120}, {180, 186, 206}}, 15);
  c.fire = b.AddRamp({{40, 0, 0}, {200, 40, 0}, {255, 150, 0}, {255, 255, 160}}, 15);
  c.brown = b.AddRamp({{30, 14, 4}, {120, 70, 30}, {200, 150, 90}, {250, 225, 180}}, 15);
  c.dusk = b.AddRamp({{12, 4, 30}, {60, 20, 90}, {150, 60, 130}, {255, 150, 120}}, 15);
  c.cream = b.AddRamp({{120, 100, 60}, {220, 200, 150}, {255, 245, 210}, {255, 255, 255}}, 15);
  // ink borrows the darkest slate entry instead of adding a colour, so a change to the start of
  // that ramp also changes the outlines.
  c.ink = c.slate.first;
  return {c, b.Build()};
}

const Built& Shared() {
  // Built on the first call and kept until the program ends, so the reference that Trompe returns
  // stays valid.
  static const Built built = Build();
  return built;
}

}  // namespace

const TrompeColours& Trompe() {
  return Shared().colours;
}

Palette TrompePalette() {
  return Shared().palette;
}

}  // namespace assets
