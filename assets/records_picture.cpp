// "record.dib": the table of the five best games. Names land at x 78, the dots at x 183 and the
// scores at x 240 on rows 56, 86, 116, 146 and 176, so each row is a dark strip under them.
#include <cmath>
#include <string>

#include "pictures.h"
#include "trompe_palette.h"
#include "ui.h"

namespace assets {

Canvas MakeRecordsPicture(const Typefaces& type) {
  const TrompeColours& t = Trompe();
  Canvas c(320, 200);
  ShadeBox(c, {0, 0, 319, 199}, t.dusk, [](int x, int y) {
    const float dx = static_cast<float>(x - 160) / 200.0f, dy = static_cast<float>(y - 20) / 220.0f;
    return 0.42f - 0.35f * std::sqrt(dx * dx + dy * dy) + 0.04f * Grain(x, y, 3);
  });
  DrawTrompeTitle(c, type, {6, 4, 313, 34}, "MEJORES PUNTUACIONES", 16.0f, 3);
  const Mask name = type.Render(Face::kCondensed, "NOMBRE", 7.0f);
  const Mask points = type.Render(Face::kCondensed, "PUNTOS", 7.0f);
  const LetterStyle head{.face = t.cream, .top = 0.9f, .bottom = 0.6f, .shadow = t.ink};
  DrawLettering(c, name, 78, 41, head);
  DrawLettering(c, points, 240, 41, head);
  for (int i = 0; i < 5; ++i) {
    const int y = 56 + 30 * i;
    const Box strip{36, y - 4, 316, y + 18};
    Frame(c, strip, t.ink);
    Bevel(c, strip.Inset(1), t.dusk, 1, false);
    VerticalGradient(c, strip.Inset(2), t.navy, 0.12f, 0.04f);
    const Mask rank = type.Render(Face::kBold, std::to_string(i + 1), 11.0f);
    const LetterStyle s{
        .face = i == 0 ? t.yellow : t.cream, .top = 1.0f, .bottom = 0.5f, .outline = t.ink};
    DrawLettering(c, rank, 50 - rank.width / 2, y + 1, s);
  }
  return c;
}

}  // namespace assets
