// "fondo.dib": the page behind the instructions and greetings. The text lands anywhere in
// x 15..314, y 5..168, so that area is one calm dark well with a clear row below the last line;
// the two buttons sit below it, from row 171.
#include "pictures.h"
#include "trompe_palette.h"
#include "ui.h"

namespace assets {

Canvas MakeInfoBackground(const Typefaces& type) {
  const TrompeColours& t = Trompe();
  Canvas c(320, 200);
  DrawPlate(c, {0, 0, 319, 199}, t.steel, 0.34f, 0.22f);
  const Box well{4, 1, 317, 170};
  Bevel(c, well, t.steel, 2, false);
  // The rim is two pixels deep, but at the bottom only its lit outer row is kept: the row above
  // joins the well, so the last text line clears the rim, and the buttons start right below.
  const Box calm{6, 3, 315, 169};
  const uint8_t left_shadow = c.At(calm.x0 - 1, calm.y1 - 1);
  // A faint wall of bricks, two shades apart, so the page is not flat but the text stays clear.
  ShadeBox(c, calm, t.navy, [](int x, int y) {
    const int row = (y - 3) / 12;
    const int bx = (x - 6 + (row % 2) * 16) % 32, by = (y - 3) % 12;
    float s = 0.16f - 0.05f * static_cast<float>(y) / 170.0f;
    if (by == 0 || bx == 0) s -= 0.05f;
    if (by == 1 || bx == 1) s += 0.03f;
    return s;
  });
  c.Set(calm.x0 - 1, calm.y1, left_shadow);
  DrawButton(c, type, ZoneBox(kInfoBackZone), "VOLVER", TrompeButton());
  DrawButton(c, type, ZoneBox(kInfoContinueZone), "SEGUIR", TrompeButton());
  DrawEngraving(c, type, {96, 176, 220, 190}, "FERRO NUBE 1998", 8.0f);
  return c;
}

}  // namespace assets
