// An indexed picture being painted, the shapes the pictures and sprites are made of, and the two
// file forms (.dib, .spr) a finished canvas is written in. Called by every picture, sprite and
// font maker; each shape changes only the canvas it is given.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "palette.h"

namespace assets {

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  Canvas(int w, int h, uint8_t fill = 0);
  // 0 outside the canvas.
  uint8_t At(int x, int y) const;
  // Ignored outside the canvas, so shapes may run over an edge.
  void Set(int x, int y, uint8_t index);
};

// Inclusive pixel bounds.
struct Box {
  int x0, y0, x1, y1;
  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
  Box Inset(int d) const { return {x0 + d, y0 + d, x1 - d, y1 - d}; }
};

void FillBox(Canvas& c, Box b, uint8_t index);
// Paints every pixel of b whose shade(x, y) is not negative through the ramp, dithered.
template <class Shade>
void ShadeBox(Canvas& c, Box b, const Ramp& ramp, Shade shade) {
  for (int y = b.y0; y <= b.y1; ++y)
    for (int x = b.x0; x <= b.x1; ++x) {
      const float t = shade(x, y);
      if (t >= 0.0f) c.Set(x, y, ramp.Dither(t, x, y));
    }
}
// Top-to-bottom gradient from shade top to shade bottom.
void VerticalGradient(Canvas& c, Box b, const Ramp& ramp, float top, float bottom);
// A bevelled edge of the given depth inside b: lit from the upper left when raised, from the
// lower right when sunk. The inside is left alone.
void Bevel(Canvas& c, Box b, const Ramp& ramp, int depth, bool raised);
// A one-pixel outline of b.
void Frame(Canvas& c, Box b, uint8_t index);
// A lit sphere of radius r centred at (cx, cy) (half-pixel centres allowed); the light comes from
// the upper left. shade receives the lighting 0..1 and returns the index to paint.
template <class Paint>
void Sphere(Canvas& c, float cx, float cy, float r, Paint paint) {
  const int x0 = static_cast<int>(std::floor(cx - r)), x1 = static_cast<int>(std::ceil(cx + r));
  const int y0 = static_cast<int>(std::floor(cy - r)), y1 = static_cast<int>(std::ceil(cy + r));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float nx = (static_cast<float>(x) + 0.5f - cx) / r;
      const float ny = (static_cast<float>(y) + 0.5f - cy) / r;
      const float d = nx * nx + ny * ny;
      if (d > 1.0f) continue;
      const float nz = std::sqrt(1.0f - d);
      const float diffuse = std::max(0.0f, -0.5f * nx - 0.55f * ny + 0.67f * nz);
      const float specular = std::pow(std::max(0.0f, -0.35f * nx - 0.4f * ny + 0.85f * nz), 18.0f);
      c.Set(x, y, paint(std::min(1.0f, 0.12f + 0.75f * diffuse + 0.6f * specular), x, y));
    }
}
// A repeatable value 0..1 for pixel (x, y) and a seed: the grain of brushed metal and stars.
float Grain(int x, int y, int seed);
// Every non-zero pixel of src copied with its top-left corner at (x, y).
void Blit(Canvas& dst, const Canvas& src, int x, int y);
// Paints pixels of c that are 0 and touch a non-zero pixel (8 neighbours) with index: a ring
// that keeps a sprite readable over any background.
void Outline(Canvas& c, uint8_t index);

// The .dib file: the 64000 pixels of a 320 x 200 canvas.
std::vector<uint8_t> PictureFile(const Canvas& c);
// The .spr record: width, height, then the pixels row by row.
std::vector<uint8_t> SpriteFile(const Canvas& c);

}  // namespace assets
