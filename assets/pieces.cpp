// The playing pieces: bricks on a 16 x 8 pitch, the 10 x 10 ball the collisions treat as a
// square, the 40 x 8 paddle and the spare-life icon.
#include <cmath>

#include "sprites.h"
#include "trompe_palette.h"

namespace assets {
namespace {

constexpr float kPi = 3.14159265f;

enum class Finish { kGlossy, kRivets, kArmour };

// A bevelled brick: lit top and left edges, dark bottom and right, a shaded face with a gleam.
Canvas Brick(const Ramp& r, Finish finish, float level = 1.0f) {
  Canvas c(16, 8);
  ShadeBox(c, {1, 1, 14, 6}, r, [&](int x, int y) {
    float t = (0.78f - 0.06f * static_cast<float>(y)) * level;
    if (finish == Finish::kGlossy && y == 2 && x >= 2 && x <= 6) t += 0.18f;
    if (finish == Finish::kArmour && (x + y) % 5 == 0) t += 0.12f;
    return t;
  });
  for (int x = 0; x < 16; ++x) {
    c.Set(x, 0, r.At(0.97f * level + 0.03f));
    c.Set(x, 7, r.At(0.12f));
  }
  for (int y = 0; y < 8; ++y) {
    c.Set(0, y, r.At(0.88f * level + 0.05f));
    c.Set(15, y, r.At(0.18f));
  }
  c.Set(15, 0, r.At(0.5f));
  c.Set(0, 7, r.At(0.4f));
  c.Set(14, 6, r.At(0.25f));
  if (finish != Finish::kGlossy)
    for (const int x : {3, 12}) {
      c.Set(x, 3, r.At(1.0f));
      c.Set(x + 1, 3, r.At(0.55f * level));
      c.Set(x, 4, r.At(0.45f * level));
      c.Set(x + 1, 4, r.At(0.1f));
    }
  return c;
}

// A rounded bar of height h and width w with red end caps: the paddle and its small copy.
Canvas Capsule(int w, int h, int cap) {
  const TrompeColours& t = Trompe();
  Canvas c(w, h);
  const float radius = static_cast<float>(h) / 2.0f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const float ex = fx < radius                           ? radius - fx
                       : fx > static_cast<float>(w) - radius ? fx - (static_cast<float>(w) - radius)
                                                             : 0.0f;
      const float ey = fy - radius;
      if (ex * ex + ey * ey > radius * radius + 0.3f) continue;
      const float across = fy / static_cast<float>(h);
      const float light =
          0.2f + 0.85f * std::sin(across * kPi) * (1.15f - 0.55f * across) - 0.3f * ex / radius;
      const bool end = x < cap || x >= w - cap;
      const bool seam = x == cap || x == w - cap - 1;
      const Ramp& r = end ? t.red : t.grey;
      c.Set(x, y, seam ? t.grey.At(0.1f) : r.Dither(light, x, y));
    }
  if (w >= 30)
    for (int x = cap + 3; x < w - cap - 3; ++x)
      c.Set(x, h / 2 - 1, t.cyan.At(x % 2 ? 0.95f : 0.8f));
  return c;
}

}  // namespace

std::vector<NamedSprite> MakePieces() {
  const TrompeColours& t = Trompe();
  std::vector<NamedSprite> out;
  out.push_back({"Azul.spr", Brick(t.blue, Finish::kGlossy)});
  out.push_back({"Azul2.spr", Brick(t.cyan, Finish::kGlossy, 0.92f)});
  out.push_back({"Rojo.spr", Brick(t.red, Finish::kGlossy)});
  out.push_back({"Verde.spr", Brick(t.green, Finish::kGlossy)});
  out.push_back({"Amarillo.spr", Brick(t.yellow, Finish::kGlossy, 0.95f)});
  out.push_back({"Violeta.spr", Brick(t.violet, Finish::kGlossy)});
  out.push_back({"Gris.spr", Brick(t.grey, Finish::kRivets, 0.9f)});
  // Black, three hits: dark armour that still shows its edges against the dark field.
  out.push_back({"Negro.spr", Brick(t.slate, Finish::kArmour, 0.55f)});

  Canvas ball(10, 10);
  Sphere(ball, 5.0f, 5.0f, 5.0f, [&](float l, int x, int y) { return t.grey.Dither(l, x, y); });
  out.push_back({"Bola.spr", ball});
  out.push_back({"Pala.spr", Capsule(40, 8, 7)});
  out.push_back({"Vidas.spr", Capsule(14, 6, 4)});
  return out;
}

}  // namespace assets
