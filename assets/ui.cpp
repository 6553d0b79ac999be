/*
 * Draws the buttons, wells, metal plates and lettering that the screens have in common. Surfaces
 * are shaded from ramps; text is first rendered to a mask that is limited to the space at hand,
 * then coloured through a LetterStyle. The functions with Trompe in their name, and DrawEngraving,
 * take colours from the shared palette, while the others leave the ramps to the caller.
 */
#include "ui.h"

#include "trompe_palette.h"

#include <algorithm>

namespace assets {

void DrawButton(Canvas& c, const Typefaces& type, Box b, std::string_view label,
                const ButtonLook& look) {
  const Box body = b.Inset(1);
  VerticalGradient(c, body, look.face, 0.8f, 0.4f);
  const int depth = body.Height() >= 16 ? 2 : 1;
  Bevel(c, body, look.face, depth, true);
  const Box inside = body.Inset(depth);
  // The capital height follows the room left by border and bevel, within 5 to 11. A button 20 rows
  // high has a body of 18, a bevel of 2 and 14 rows inside, which gives 11.
  const float cap = std::clamp(static_cast<float>(inside.Height() - 3), 5.0f, 11.0f);
  const Mask m = type.Render(Face::kBold, label, cap, inside.Width() - 6, 1.0f);
  const LetterStyle s{.face = look.lettering,
                      .top = 1.0f,
                      .bottom = 0.7f,
                      .outline = look.border,
                      .shadow = look.shadow,
                      .shadow_dx = 1,
                      .shadow_dy = 0};
  DrawLetteringCentred(c, m, inside, s);
  // The border last, so that a label as tall as a thin button never breaks it.
  Frame(c, b, look.border);
}

void DrawWell(Canvas& c, Box b, const Ramp& bevel, const Ramp& inside, float top, float bottom) {
  Bevel(c, b, bevel, 1, false);
  VerticalGradient(c, b.Inset(1), inside, top, bottom);
}

void DrawPlate(Canvas& c, Box b, const Ramp& metal, float lo, float hi) {
  // At least 1, so that a plate one row high does not divide by zero.
  const float span = static_cast<float>(std::max(1, b.y1 - b.y0));
  ShadeBox(c, b, metal, [&](int x, int y) {
    // The first term is the same across a whole row and the second changes every 23 pixels, which
    // gives long horizontal streaks; the last term in the shade adds grain per pixel.
    const float streak = Grain(0, y, 11) * 0.05f + Grain(x / 23, y, 12) * 0.03f;
    return lo + (hi - lo) * static_cast<float>(y - b.y0) / span + streak + Grain(x, y, 13) * 0.03f;
  });
}

ButtonLook TrompeButton() {
  const TrompeColours& t = Trompe();
  return {t.blue, t.cream, t.ink, t.navy.first};
}

void DrawTrompeTitle(Canvas& c, const Typefaces& type, Box b, std::string_view text, float cap,
                     int depth) {
  const TrompeColours& t = Trompe();
  // The extruded side and one pixel of outline at each end come off the width before the text is
  // fitted.
  const Mask m = type.Render(Face::kBold, text, cap, b.Width() - depth - 2, 0.8f);
  const LetterStyle s{.face = t.gold,
                      .top = 1.0f,
                      .bottom = 0.45f,
                      .outline = t.ink,
                      .depth = depth,
                      .side = t.brown};
  DrawLetteringCentred(c, m, {b.x0, b.y0, b.x1 - depth, b.y1 - depth}, s);
}

void DrawEngraving(Canvas& c, const Typefaces& type, Box b, std::string_view text, float cap) {
  const TrompeColours& t = Trompe();
  const Mask m = type.Render(Face::kBold, text, cap, b.Width(), 0.8f);
  // A dark face with a light shadow reverses the usual lettering, so the text looks sunk into the
  // plate.
  const LetterStyle s{
      .face = t.steel, .top = 0.08f, .bottom = 0.08f, .shadow = t.steel.At(0.8f), .shadow_dx = 0};
  DrawLetteringCentred(c, m, b, s);
}

void DrawTrompeLabel(Canvas& c, const Typefaces& type, int x, int y, std::string_view text,
                     float cap, const Ramp& face, int max_width) {
  const Mask m = type.Render(Face::kBold, text, cap, max_width, 0.5f);
  const LetterStyle s{.face = face, .top = 1.0f, .bottom = 0.6f, .shadow = Trompe().ink};
  DrawLettering(c, m, x, y - 1, s);
}

}  // namespace assets
