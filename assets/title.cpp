// "presenta.dib" and its palette: the title TROMPELINO over a sunset and a chequered floor that
// runs to the horizon, with a ball and a paddle on it.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace assets {

// Paints from back to front, since later pixels replace earlier ones: sky, sun, floor, shadows,
// ball, paddle, lettering. The ramps ask for 196 palette entries and the two single colours for 2
// more, which keeps the indices within a byte.
Picture MakeTitle(const Typefaces& type) {
  PaletteBuilder b;
  const Ramp sky =
      b.AddRamp({{4, 2, 30}, {40, 10, 90}, {150, 30, 120}, {250, 110, 70}, {255, 220, 120}}, 48);
  const Ramp sun = b.AddRamp({{255, 120, 40}, {255, 250, 180}}, 12);
  const Ramp tile_a = b.AddRamp({{10, 0, 30}, {90, 20, 140}, {200, 80, 220}}, 20);
  const Ramp tile_b = b.AddRamp({{0, 10, 30}, {10, 90, 150}, {80, 220, 255}}, 20);
  const Ramp gold = b.AddRamp({{80, 20, 0}, {210, 110, 0}, {255, 200, 40}, {255, 255, 210}}, 32);
  const Ramp side = b.AddRamp({{30, 4, 10}, {120, 20, 30}, {220, 60, 40}}, 16);
  const Ramp silver = b.AddRamp({{20, 20, 40}, {130, 130, 160}, {255, 255, 255}}, 24);
  const Ramp red = b.AddRamp({{60, 0, 0}, {220, 30, 20}, {255, 170, 140}}, 16);
  const Ramp pale = b.AddRamp({{150, 140, 170}, {255, 250, 230}}, 8);
  const uint8_t ink = b.Add({4, 0, 12});
  const uint8_t shade = b.Add({6, 0, 16});
  Picture p;
  Canvas& c = p.image;
  constexpr int kHorizon = 122;

  VerticalGradient(c, {0, 0, 319, kHorizon - 1}, sky, 0.0f, 1.0f);
  // The sun sinking into the horizon, cut by widening stripes near its foot.
  for (int y = 62; y < kHorizon; ++y)
    for (int x = 110; x <= 210; ++x) {
      const float dx = static_cast<float>(x - 160), dy = static_cast<float>(y - kHorizon);
      if (dx * dx + dy * dy > 52.0f * 52.0f) continue;
      const int from_foot = kHorizon - y;
      // Leaves the sky showing in the lowest rows of each band of 8, more of them nearer the
      // horizon: one row at height 24, two at 16 and 17, three at 8 to 10.
      if (from_foot < 40 && from_foot % 8 < (40 - from_foot) / 8) continue;
      c.Set(x, y, sun.Dither(static_cast<float>(kHorizon - y) / 60.0f, x, y));
    }
  // The floor: each row lies at depth 1 / (y - horizon), tiles darken into the haze.
  for (int y = kHorizon; y < 200; ++y) {
    // The 6 keeps the divisor above zero on the horizon row and limits the depth there to 150; at
    // row 199 it is 900 / 83, about 10.8.
    const float z = 900.0f / static_cast<float>(y - kHorizon + 6);
    for (int x = 0; x < 320; ++x) {
      const float u = static_cast<float>(x - 160) * z / 160.0f;
      // Tiles are 5 units square and alternate by the parity of column plus row. u is negative
      // left of x 160, so it needs floor: a plain cast would round both sides towards 0 and make
      // the middle column twice as wide. z is always positive, so a cast is enough.
      const bool odd =
          ((static_cast<int>(std::floor(u / 5.0f)) + static_cast<int>(z / 5.0f)) & 1) != 0;
      // Brightness is about 0.05 at the horizon and reaches its limit of 1 from row 151 down.
      const float bright = std::clamp(1.2f - z / 130.0f, 0.03f, 1.0f);
      c.Set(x, y, (odd ? tile_a : tile_b).Dither(bright, x, y));
    }
  }

  // A ball resting on the floor with its shadow, and a paddle.
  for (int y = 168; y <= 176; ++y)
    for (int x = 214; x <= 266; ++x) {
      const float dx = static_cast<float>(x - 240) / 26.0f, dy = static_cast<float>(y - 172) / 4.5f;
      // Only every other pixel is darkened, so the floor shows through the shadow.
      if (dx * dx + dy * dy <= 1.0f && (x + y) % 2 == 0) c.Set(x, y, shade);
    }
  Sphere(c, 236.0f, 150.0f, 20.0f, [&](float l, int x, int y) { return silver.Dither(l, x, y); });
  for (int y = 182; y <= 186; ++y)
    for (int x = 50; x <= 112; ++x)
      if ((x + y) % 2 == 0) c.Set(x, y, shade);
  for (int y = 170; y <= 181; ++y)
    for (int x = 44; x <= 108; ++x) {
      const float across = static_cast<float>(y - 170) / 11.0f;
      const bool cap = x < 56 || x > 96;
      // ex is 0 along the middle and grows to 1 at either tip, x 44 and x 108. Together with ey it
      // cuts the caps to half ellipses, while the middle keeps its full height.
      const float ex = x < 56   ? static_cast<float>(56 - x) / 12.0f
                       : x > 96 ? static_cast<float>(x - 96) / 12.0f
                                : 0.0f;
      const float ey = (across - 0.5f) * 2.0f;
      if (ex * ex + ey * ey > 1.0f) continue;
      const float l = 0.95f - 0.8f * std::abs(across - 0.3f) - 0.3f * ex;
      c.Set(x, y, cap ? red.Dither(l, x, y) : silver.Dither(l, x, y));
    }

  const Mask title = type.Render(Face::kBold, "TROMPELINO", 40.0f, 288, 1.0f);
  const LetterStyle s{
      .face = gold, .top = 1.0f, .bottom = 0.35f, .outline = ink, .depth = 6, .side = side};
  // The box is centred on x 157 rather than 160 to leave room for the 6-pixel extruded side.
  DrawLetteringCentred(c, title, {8, 12, 306, 74}, s);
  const LetterStyle small{.face = pale, .top = 1.0f, .bottom = 0.7f, .outline = ink};
  DrawLetteringCentred(c, type.Render(Face::kCondensed, "UN MACHACALADRILLOS DE FERRO NUBE", 8.0f),
                       {0, 84, 319, 96}, small);
  DrawLetteringCentred(c, type.Render(Face::kCondensed, "VERSION 1.0   1998", 7.0f),
                       {0, 188, 319, 198}, small);
  p.palette = b.Build();
  return p;
}

}  // namespace assets
