// "config.dib": the speed slider, the lives and start-level numbers in their boxes and the exit
// button. Each number stands centred on the marker that frames it when chosen, inside its box.
#include <string>

#include "pictures.h"
#include "trompe_palette.h"
#include "ui.h"

namespace assets {
namespace {

struct NumberBox {
  Box box;       // where a click chooses the number
  int marker_x;  // left edge of the marker drawn over it
};

constexpr NumberBox kLives[] = {{{139, 86, 151, 103}, 138},
                                {{158, 86, 171, 103}, 157},
                                {{178, 86, 196, 103}, 177},
                                {{199, 86, 212, 103}, 198},
                                {{219, 86, 230, 103}, 218}};
constexpr NumberBox kLevels[] = {{{152, 115, 164, 132}, 151}, {{171, 115, 185, 132}, 170},
                                 {{192, 115, 204, 132}, 191}, {{211, 115, 225, 132}, 210},
                                 {{231, 115, 243, 132}, 230}, {{251, 115, 262, 132}, 250}};

void Numbers(Canvas& c, const Typefaces& type, const NumberBox* boxes, int n) {
  const TrompeColours& t = Trompe();
  for (int i = 0; i < n; ++i) {
    const Box& b = boxes[i].box;
    DrawWell(c, b, t.steel, t.navy, 0.3f, 0.12f);
    const Mask m = type.Render(Face::kBold, std::to_string(i + 1), 10.0f);
    const LetterStyle s{.face = t.gold, .top = 1.0f, .bottom = 0.55f, .outline = t.ink};
    const int cx = boxes[i].marker_x + 7;
    DrawLettering(c, m, cx - m.width / 2, b.y0 + (b.Height() - m.baseline) / 2, s);
  }
}

}  // namespace

Canvas MakeConfigPicture(const Typefaces& type) {
  const TrompeColours& t = Trompe();
  Canvas c(320, 200);
  DrawPlate(c, {0, 0, 319, 199}, t.steel, 0.36f, 0.22f);
  DrawTrompeTitle(c, type, {10, 6, 309, 40}, "CONFIGURACION", 22.0f, 3);
  const Box well{6, 48, 313, 143};
  Bevel(c, well, t.steel, 2, false);
  VerticalGradient(c, well.Inset(2), t.navy, 0.2f, 0.1f);

  DrawTrompeLabel(c, type, 16, 66, "VELOCIDAD", 10.0f, t.cream, 126);
  DrawTrompeLabel(c, type, 16, 90, "VIDAS", 10.0f, t.cream, 126);
  DrawTrompeLabel(c, type, 16, 119, "NIVEL INICIAL", 10.0f, t.cream, 126);

  // The slider's track: the knob's left edge goes from 165 to 281, so the track runs to 288.
  DrawWell(c, {163, 63, 289, 77}, t.steel, t.navy, 0.08f, 0.04f);
  ShadeBox(c, {165, 69, 287, 71}, t.fire,
           [](int x, int) { return 0.15f + 0.8f * static_cast<float>(x - 165) / 122.0f; });
  for (int x = 165; x <= 287; x += 122 / 8) {
    c.Set(x, 65, t.steel.At(0.6f));
    c.Set(x, 75, t.steel.At(0.6f));
  }
  const LetterStyle sign{.face = t.cream, .bottom = 0.7f, .shadow = t.ink};
  DrawLetteringCentred(c, type.Render(Face::kBold, "-", 10.0f), {150, 63, 160, 77}, sign);
  DrawLetteringCentred(c, type.Render(Face::kBold, "+", 10.0f), {292, 63, 304, 77}, sign);

  Numbers(c, type, kLives, 5);
  Numbers(c, type, kLevels, 6);

  DrawButton(c, type, {18, 171, 87, 188}, "SALIR", TrompeButton());
  DrawEngraving(c, type, {100, 173, 312, 187}, "ELIGE CON EL RATON", 7.0f);
  return c;
}

}  // namespace assets
