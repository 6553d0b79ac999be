// "logotipo.dib" and its palette: the studio's sign, an iron cloud with rivets over the name
// FERRO NUBE, on black.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace assets {
namespace {

// A ball seen from the front: its centre and radius in pixels.
struct Puff {
  float x, y, r;
};

// The balls overlap and the highest surface wins, so their order does not matter.
constexpr Puff kCloud[] = {{104, 96, 24},  {134, 74, 32}, {174, 64, 38},  {212, 82, 30},
                           {232, 100, 20}, {160, 98, 28}, {128, 102, 22}, {196, 104, 22}};

// Height of the cloud's surface at (x, y); negative outside. Flat at the bottom.
float CloudHeight(float x, float y) {
  // Cuts off the balls that reach lower, such as the first, whose edge would be at 96 + 24 = 120.
  if (y > 114.0f) return -1.0f;
  float h = -1.0f;
  for (const Puff& p : kCloud) {
    // Height of a sphere over its centre plane. At (244, 100) only the ball at (232, 100) with
    // radius 20 counts: sqrt(400 - 144) = 16.
    const float d2 = (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y);
    if (d2 < p.r * p.r) h = std::max(h, std::sqrt(p.r * p.r - d2));
  }
  return h;
}

}  // namespace

// The ramps are laid out first, because drawing stores their indices; with black they take 154 of
// the 256 entries.
Picture MakeLogo(const Typefaces& type) {
  PaletteBuilder b;
  const Ramp glow = b.AddRamp({{0, 0, 0}, {6, 10, 40}, {20, 40, 110}}, 24);
  const Ramp iron = b.AddRamp({{10, 12, 22}, {70, 80, 110}, {160, 175, 210}, {250, 252, 255}}, 48);
  const Ramp rust = b.AddRamp({{40, 12, 0}, {150, 60, 10}, {240, 150, 60}}, 16);
  // These stops do not simply run from dark to light: white sits in the middle, so a steady rise
  // in shade crosses blue, white, brown and gold.
  const Ramp chrome = b.AddRamp(
      {{20, 30, 80}, {120, 170, 240}, {255, 255, 255}, {140, 120, 100}, {255, 230, 150}}, 40);
  const Ramp side = b.AddRamp({{4, 6, 20}, {30, 40, 90}, {70, 90, 150}}, 16);
  const Ramp pale = b.AddRamp({{60, 70, 100}, {200, 210, 235}}, 8);
  const uint8_t ink = b.Add({2, 2, 8});
  Picture p;
  Canvas& c = p.image;
  ShadeBox(c, {0, 0, 319, 199}, glow, [](int x, int y) {
    // Distance in an ellipse around (166, 90). The glow fades to nothing at 0.85 of its radii,
    // about 144 pixels sideways.
    const float dx = static_cast<float>(x - 166) / 170.0f, dy = static_cast<float>(y - 90) / 110.0f;
    return std::max(0.0f, 0.85f - std::sqrt(dx * dx + dy * dy));
  });
  // The cloud's surface lit from the upper left, from the slope of its height.
  for (int y = 20; y <= 116; ++y)
    for (int x = 60; x <= 270; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const float h = CloudHeight(fx, fy);
      if (h < 0.0f) continue;
      // Differences across two pixels, hence the halving when the normal is formed.
      const float gx = CloudHeight(fx + 1.0f, fy) - CloudHeight(fx - 1.0f, fy);
      const float gy = CloudHeight(fx, fy + 1.0f) - CloudHeight(fx, fy - 1.0f);
      float nx = -gx * 0.5f, ny = -gy * 0.5f, nz = 1.0f;
      // Outside the cloud the height is a flat -1, not a real surface, so rim pixels get a normal
      // tipped further outward.
      if (CloudHeight(fx + 1.0f, fy) < 0 || CloudHeight(fx - 1.0f, fy) < 0 ||
          CloudHeight(fx, fy + 1.0f) < 0 || CloudHeight(fx, fy - 1.0f) < 0)
        nz = 0.3f;
      const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= len, ny /= len, nz /= len;
      // Rows grow downward, so the negative x and y weights put the light at the upper left.
      const float light = std::max(0.0f, -0.5f * nx - 0.6f * ny + 0.62f * nz);
      const float specular = std::pow(std::max(0.0f, -0.3f * nx - 0.45f * ny + 0.84f * nz), 30.0f);
      // The sum can pass 1 in a highlight; Dither clamps it.
      c.Set(x, y, iron.Dither(0.08f + 0.75f * light + 0.5f * specular, x, y));
    }
  // The seam and the rivets of an iron plate along the cloud's flat bottom.
  for (int x = 84; x <= 250; ++x)
    if (CloudHeight(static_cast<float>(x), 108.0f) >= 0.0f) c.Set(x, 107, iron.At(0.15f));
  for (int x = 92; x <= 244; x += 12) {
    // Skips rivets that would hang outside the cloud.
    if (CloudHeight(static_cast<float>(x), 111.0f) < 0.0f) continue;
    Sphere(c, static_cast<float>(x), 111.0f, 2.2f,
           [&](float l, int px, int py) { return rust.Dither(l, px, py); });
  }

  const Mask name = type.Render(Face::kBold, "FERRO NUBE", 30.0f, 290, 2.0f);
  // From 0.05 to 1.0 the face runs through the whole chrome ramp, top to baseline.
  const LetterStyle s{
      .face = chrome, .top = 0.05f, .bottom = 1.0f, .outline = ink, .depth = 4, .side = side};
  DrawLetteringCentred(c, name, {10, 126, 305, 166}, s);
  const Mask presents = type.Render(Face::kCondensed, "P R E S E N T A", 8.0f);
  const LetterStyle small{.face = pale, .top = 1.0f, .bottom = 0.6f, .shadow = ink};
  DrawLetteringCentred(c, presents, {0, 176, 319, 190}, small);
  p.palette = b.Build();
  return p;
}

}  // namespace assets
