// The configuration screen's two sprites: the slider knob, drawn with its top-left corner at
// (speed + 164, 64) over a track 13 rows high, and the ring that marks the chosen number. The
// ring's inside is transparent so the number in the picture shows through it.
#include <algorithm>

#include "sprites.h"
#include "trompe_palette.h"

namespace assets {

std::vector<NamedSprite> MakeControls() {
  const TrompeColours& t = Trompe();
  std::vector<NamedSprite> out;

  Canvas knob(7, 13);
  VerticalGradient(knob, {1, 1, 5, 11}, t.gold, 0.95f, 0.45f);
  for (int y = 0; y < 13; ++y) {
    knob.Set(0, y, t.gold.At(1.0f));
    knob.Set(6, y, t.brown.At(0.1f));
  }
  for (int x = 0; x < 7; ++x) {
    knob.Set(x, 0, t.gold.At(1.0f));
    knob.Set(x, 12, t.brown.At(0.1f));
  }
  for (int y = 3; y <= 9; ++y) {
    knob.Set(3, y, t.brown.At(0.2f));
    knob.Set(4, y, t.gold.At(1.0f));
  }
  out.push_back({"S_Barra.spr", knob});

  Canvas ring(15, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 15; ++x) {
      const int edge = std::min(std::min(x, 14 - x), std::min(y, 19 - y));
      if (edge > 1) continue;
      const bool corner = (x == 0 || x == 14) && (y == 0 || y == 19);
      if (corner) continue;
      const float s = edge == 0 ? 0.95f - 0.3f * static_cast<float>(y) / 19.0f
                                : 0.55f - 0.2f * static_cast<float>(y) / 19.0f;
      ring.Set(x, y, t.yellow.At(s));
    }
  out.push_back({"S_Number.spr", ring});
  return out;
}

}  // namespace assets
