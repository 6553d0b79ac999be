// The two pictures laid over the last frame of a game: "GameOver.spr" at (30, 20), inside the
// playfield, and "Feliz.spr" at (50, 10). Both reach over the bright side panel, so their plates
// are opaque dark glass: only the rounded corners outside the rim let the frame below show.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "sprites.h"
#include "trompe_palette.h"

namespace assets {
namespace {

// A rounded plate with a steel rim around dark glass: the second navy entry, dithered with the
// third into a faint sheen that fades out over the top two fifths. The glass below the sheen is
// the plain second entry, the pixel the game's scenario scripts wait for to see the picture.
Canvas Plate(int w, int h, int corner) {
  const TrompeColours& t = Trompe();
  Canvas c(w, h);
  const float step = 1.0f / static_cast<float>(t.navy.count - 1);
  const float sheen_rows = 0.4f * static_cast<float>(h);
  const auto glass = [&](int x, int y) {
    const float fade = std::max(0.0f, 1.0f - static_cast<float>(y) / sheen_rows);
    return t.navy.Dither(step * (1.0f + fade), x, y);
  };
  auto inside = [&](int x, int y, int inset) {
    const int r = corner - inset;
    const int cx = std::clamp(x, corner, w - 1 - corner),
              cy = std::clamp(y, corner, h - 1 - corner);
    const float dx = static_cast<float>(x - cx), dy = static_cast<float>(y - cy);
    return x >= inset && y >= inset && x < w - inset && y < h - inset &&
           dx * dx + dy * dy <= static_cast<float>(r * r) + 0.5f;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!inside(x, y, 0)) continue;
      if (!inside(x, y, 1)) {
        c.Set(x, y, t.ink);
      } else if (!inside(x, y, 4)) {
        const bool lit = x + y < (w + h) / 2 ? !inside(x - 1, y - 1, 1) || y < h / 2 : false;
        const float s = 0.35f + 0.5f * (1.0f - static_cast<float>(y) / static_cast<float>(h)) +
                        (lit ? 0.1f : 0.0f);
        c.Set(x, y, t.steel.Dither(s, x, y));
      } else if (!inside(x, y, 5)) {
        c.Set(x, y, t.ink);
      } else {
        c.Set(x, y, glass(x, y));
      }
    }
  return c;
}

void Letter(Canvas& c, const Typefaces& type, std::string_view text, float cap, Box b,
            const Ramp& face, const Ramp& side, int depth) {
  const TrompeColours& t = Trompe();
  const Mask m = type.Render(Face::kBold, text, cap, b.Width() - depth - 2, 1.0f);
  const LetterStyle s{
      .face = face, .top = 1.0f, .bottom = 0.4f, .outline = t.ink, .depth = depth, .side = side};
  DrawLetteringCentred(c, m, {b.x0, b.y0, b.x1 - depth, b.y1 - depth}, s);
}

}  // namespace

std::vector<NamedSprite> MakeEndPictures(const Typefaces& type) {
  const TrompeColours& t = Trompe();
  std::vector<NamedSprite> out;

  Canvas over = Plate(140, 64, 8);
  Letter(over, type, "FIN DEL", 17.0f, {8, 6, 131, 31}, t.fire, t.red, 2);
  Letter(over, type, "JUEGO", 17.0f, {8, 32, 131, 57}, t.fire, t.red, 2);
  out.push_back({"GameOver.spr", over});

  Canvas happy = Plate(200, 140, 14);
  // A laughing face, lit from the upper left, with dark eyes and a wide smile.
  Sphere(happy, 100.0f, 46.0f, 30.0f,
         [&](float l, int x, int y) { return t.yellow.Dither(0.15f + 0.9f * l, x, y); });
  for (int y = 16; y <= 80; ++y)
    for (int x = 68; x <= 132; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      for (const float ex : {89.0f, 111.0f}) {
        const float dx = (fx - ex) / 4.0f, dy = (fy - 36.0f) / 6.5f;
        if (dx * dx + dy * dy <= 1.0f)
          happy.Set(x, y, dx < -0.2f && dy < -0.3f ? t.grey.At(1.0f) : t.ink);
      }
      const float dx = (fx - 100.0f) / 19.0f, dy = (fy - 50.0f) / 15.0f;
      const float d = dx * dx + dy * dy;
      if (fy > 50.0f && d <= 1.0f && d >= 0.42f) happy.Set(x, y, t.ink);
      if (fy > 52.5f && d < 0.42f && d >= 0.0f && fy < 50.0f + 15.0f * std::sqrt(0.42f))
        happy.Set(x, y, fy > 58.0f ? t.red.At(0.55f) : t.grey.At(0.95f));
    }
  // Sparkles around the face.
  for (const auto& [sx, sy] :
       {std::pair{40, 24}, {160, 30}, {52, 66}, {150, 72}, {28, 46}, {172, 52}}) {
    happy.Set(sx, sy, t.grey.At(1.0f));
    for (int d = 1; d <= 3; ++d) {
      const uint8_t v = t.yellow.At(1.0f - 0.2f * static_cast<float>(d));
      happy.Set(sx + d, sy, v), happy.Set(sx - d, sy, v), happy.Set(sx, sy + d, v),
          happy.Set(sx, sy - d, v);
    }
  }
  Letter(happy, type, "ENHORABUENA", 17.0f, {10, 84, 189, 108}, t.gold, t.brown, 2);
  const Mask line = type.Render(Face::kCondensed, "HAS TERMINADO TODAS LAS FASES", 8.0f, 176, 0.5f);
  const LetterStyle s{.face = t.cream, .top = 1.0f, .bottom = 0.6f, .outline = t.ink};
  DrawLetteringCentred(happy, line, {10, 112, 189, 126}, s);
  out.push_back({"Feliz.spr", happy});
  return out;
}

}  // namespace assets
