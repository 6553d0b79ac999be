// The panel's side animation: a spinning top, fifteen frames that loop, drawn at (283, 31) and
// so no taller than 16 rows, clear of the best score below it.
#include <cmath>
#include <string>

#include "sprites.h"
#include "trompe_palette.h"

namespace assets {
namespace {

constexpr float kPi = 3.14159265f;
constexpr int kFrames = 15;
constexpr int kStripes = 6;  // stripe pairs around the body

// Half the body's width on row y: a cone up to the rim, then a longer one down to the tip.
float HalfWidth(int y) {
  if (y < 3 || y > 14) return 0.0f;
  if (y <= 7) return 3.0f + 2.25f * static_cast<float>(y - 3);
  return 12.0f * static_cast<float>(14 - y) / 7.0f + 0.5f;
}

}  // namespace

std::vector<NamedSprite> MakeAnimation() {
  const TrompeColours& t = Trompe();
  std::vector<NamedSprite> out;
  for (int i = 0; i < kFrames; ++i) {
    Canvas c(32, 16);
    const float frame = static_cast<float>(i) / static_cast<float>(kFrames);
    const float sway = 1.2f * std::sin(2.0f * kPi * frame);
    for (int y = 0; y < 15; ++y) {
      const float axis = 16.0f + sway * static_cast<float>(14 - y) / 14.0f;
      if (y < 3) {
        for (int x = 0; x < 2; ++x) {
          const int px = static_cast<int>(std::lround(axis)) - 1 + x;
          c.Set(px, y, t.brown.At(x == 0 ? 0.85f : 0.45f));
        }
        continue;
      }
      const float hw = HalfWidth(y);
      for (int x = 0; x < 32; ++x) {
        const float u = (static_cast<float>(x) + 0.5f - axis) / hw;
        if (std::abs(u) > 1.0f) continue;
        const float around = std::asin(u);
        const float phase = around + 2.0f * kPi * frame / kStripes;
        const bool red = static_cast<int>(std::floor(phase * kStripes / kPi + 100.0f)) % 2 == 0;
        float light = 0.12f + 0.55f * std::cos(around + 0.45f);
        if (y < 7) light += 0.12f;
        if (y == 7) light += 0.2f;
        c.Set(x, y, (red ? t.red : t.yellow).Dither(light, x, y));
      }
    }
    Outline(c, t.ink);
    // The top's shadow, a thin dither, so the plate shows through it.
    for (int x = 11; x <= 21; ++x)
      if ((x + i) % 2 == 0 && !c.At(x, 15)) c.Set(x, 15, t.ink);
    std::string name = "L";
    name += std::to_string(i + 1);
    name += ".spr";
    out.push_back({name, c});
  }
  return out;
}

}  // namespace assets
