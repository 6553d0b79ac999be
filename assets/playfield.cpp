// "juego.dib": the walled playfield on the left and the score panel on the right. The walls sit
// exactly where the ball turns: inside x 18..177, below y 12, open at the bottom.
#include <cmath>
#include <utility>

#include "pictures.h"
#include "trompe_palette.h"
#include "ui.h"

namespace assets {
namespace {

constexpr float kPi = 3.14159265f;

// A pipe running along b, lit across its width (vertical) or height (horizontal).
void Pipe(Canvas& c, Box b, bool vertical, const Ramp& metal) {
  ShadeBox(c, b, metal, [&](int x, int y) {
    const float across = vertical
                             ? static_cast<float>(x - b.x0) / static_cast<float>(b.Width() - 1)
                             : static_cast<float>(y - b.y0) / static_cast<float>(b.Height() - 1);
    const float bulge = std::sin(across * kPi);
    return 0.1f + 0.75f * bulge * (1.0f - 0.45f * across) + 0.12f * std::pow(bulge, 12.0f);
  });
}

// A round joint where two pipes meet.
void Joint(Canvas& c, int cx, int cy, const TrompeColours& t) {
  Sphere(c, static_cast<float>(cx), static_cast<float>(cy), 6.5f,
         [&](float light, int x, int y) { return t.steel.Dither(light, x, y); });
}

void Bolt(Canvas& c, int x, int y, const TrompeColours& t) {
  c.Set(x, y, t.steel.At(0.95f));
  c.Set(x + 1, y, t.steel.At(0.6f));
  c.Set(x, y + 1, t.steel.At(0.5f));
  c.Set(x + 1, y + 1, t.steel.At(0.1f));
}

}  // namespace

Canvas MakePlayfield(const Typefaces& type) {
  const TrompeColours& t = Trompe();
  Canvas c(320, 200);
  DrawPlate(c, {0, 0, 319, 199}, t.steel, 0.22f, 0.12f);

  // The field: a deep blue floor of faint tiles, darkening into the pit below the paddle.
  ShadeBox(c, {18, 12, 177, 199}, t.navy, [](int x, int y) {
    const int tx = (x - 18) % 20, ty = (y - 12) % 20;
    float s = 0.17f - 0.04f * static_cast<float>(y - 12) / 187.0f;
    if (tx == 0 || ty == 0) s += 0.05f;
    if (tx == 19 || ty == 19) s -= 0.04f;
    if (y > 180) s -= 0.1f * static_cast<float>(y - 180) / 19.0f;
    return s;
  });
  ShadeBox(c, {18, 190, 177, 199}, t.dusk,
           [](int, int y) { return 0.05f + 0.25f * static_cast<float>(y - 190) / 9.0f; });

  Pipe(c, {8, 2, 17, 199}, true, t.steel);
  Pipe(c, {178, 2, 187, 199}, true, t.steel);
  Pipe(c, {8, 2, 187, 11}, false, t.steel);
  Joint(c, 12, 6, t);
  Joint(c, 183, 6, t);
  for (int y = 40; y < 200; y += 48) {
    FillBox(c, {8, y, 17, y + 2}, t.steel.At(0.2f));
    FillBox(c, {178, y, 187, y + 2}, t.steel.At(0.2f));
  }

  // The panel: a raised plate with sunk readouts under each label.
  const Box panel{190, 2, 317, 197};
  DrawPlate(c, panel, t.steel, 0.42f, 0.3f);
  Bevel(c, panel, t.steel, 2, true);
  for (const auto& [x, y] : {std::pair{194, 6}, {312, 6}, {194, 192}, {312, 192}}) Bolt(c, x, y, t);
  DrawTrompeTitle(c, type, {196, 5, 311, 23}, "TROMPELINO", 11.0f, 2);
  const Ramp& label = t.cream;
  DrawTrompeLabel(c, type, 197, 34, "RECORD", 9.0f, label);
  DrawWell(c, {206, 47, 297, 64}, t.steel, t.navy, 0.14f, 0.06f);
  DrawTrompeLabel(c, type, 197, 70, "PUNTOS", 9.0f, label);
  DrawWell(c, {206, 82, 297, 100}, t.steel, t.navy, 0.14f, 0.06f);
  DrawTrompeLabel(c, type, 197, 116, "NIVEL", 9.0f, label, 38);
  DrawWell(c, {238, 111, 273, 129}, t.steel, t.navy, 0.14f, 0.06f);
  DrawTrompeLabel(c, type, 197, 150, "FASE", 9.0f, label);
  DrawWell(c, {212, 163, 316, 175}, t.steel, t.navy, 0.14f, 0.06f);
  DrawEngraving(c, type, {192, 180, 315, 191}, "FERRO NUBE 1998", 7.0f);
  return c;
}

}  // namespace assets
