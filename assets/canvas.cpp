/*
 * Paints palette indexes on a row-major byte grid in which 0 means an unpainted pixel. Shapes
 * write through Set, which drops pixels off the canvas, so they do no clipping of their own; At
 * reads 0 out there, so neighbour tests may look past an edge. Blit and Outline both depend on 0
 * meaning empty. The file makers check the size, then pass the pixels on in the same row order.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace assets {

Canvas::Canvas(int w, int h, uint8_t fill)
    : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}

uint8_t Canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return pixels[static_cast<size_t>(x + y * width)];
}

void Canvas::Set(int x, int y, uint8_t index) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  pixels[static_cast<size_t>(x + y * width)] = index;
}

void FillBox(Canvas& c, Box b, uint8_t index) {
  for (int y = b.y0; y <= b.y1; ++y)
    for (int x = b.x0; x <= b.x1; ++x) c.Set(x, y, index);
}

void VerticalGradient(Canvas& c, Box b, const Ramp& ramp, float top, float bottom) {
  // At least 1, so a box one row high gets the top shade instead of a division by zero.
  const float span = static_cast<float>(std::max(1, b.y1 - b.y0));
  ShadeBox(c, b, ramp,
           [&](int, int y) { return top + (bottom - top) * static_cast<float>(y - b.y0) / span; });
}

void Bevel(Canvas& c, Box b, const Ramp& ramp, int depth, bool raised) {
  for (int d = 0; d < depth; ++d) {
    // Stays below 1: a raised edge of depth 2 has light shades 1.0 and 0.875, dark ones 0.08 and
    // 0.155.
    const float fade = static_cast<float>(d) / static_cast<float>(depth);
    const uint8_t light = ramp.At((raised ? 1.0f : 0.08f) + (raised ? -0.25f : 0.15f) * fade);
    const uint8_t dark = ramp.At((raised ? 0.08f : 1.0f) + (raised ? 0.15f : -0.25f) * fade);
    const Box e = b.Inset(d);
    for (int x = e.x0; x <= e.x1; ++x) {
      c.Set(x, e.y0, light);
      c.Set(x, e.y1, dark);
    }
    for (int y = e.y0; y <= e.y1; ++y) {
      // The columns cross corners the rows have painted; these tests keep the bottom left dark and
      // the top right light.
      c.Set(e.x0, y, y == e.y1 ? dark : light);
      c.Set(e.x1, y, y == e.y0 ? light : dark);
    }
  }
}

void Frame(Canvas& c, Box b, uint8_t index) {
  for (int x = b.x0; x <= b.x1; ++x) {
    c.Set(x, b.y0, index);
    c.Set(x, b.y1, index);
  }
  for (int y = b.y0; y <= b.y1; ++y) {
    c.Set(b.x0, y, index);
    c.Set(b.x1, y, index);
  }
}

float Grain(int x, int y, int seed) {
  // Unsigned arithmetic wraps, so large products and negative coordinates still give a defined,
  // repeatable result.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffu) / 65535.0f;
}

void Blit(Canvas& dst, const Canvas& src, int x, int y) {
  for (int sy = 0; sy < src.height; ++sy)
    for (int sx = 0; sx < src.width; ++sx)
      if (const uint8_t v = src.At(sx, sy)) dst.Set(x + sx, y + sy, v);
}

void Outline(Canvas& c, uint8_t index) {
  // Neighbours are read from a copy, or fresh outline pixels would count as touching and the ring
  // would spread.
  const Canvas before = c;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      if (before.At(x, y)) continue;
      bool touches = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) touches = touches || before.At(x + dx, y + dy) != 0;
      if (touches) c.Set(x, y, index);
    }
}

std::vector<uint8_t> PictureFile(const Canvas& c) {
  if (c.width != 320 || c.height != 200) throw std::logic_error("a picture is 320 x 200");
  return c.pixels;
}

std::vector<uint8_t> SpriteFile(const Canvas& c) {
  if (c.width < 1 || c.width > 255 || c.height < 1 || c.height > 255)
    throw std::logic_error("a sprite is 1..255 pixels each way");
  // Two size bytes precede the pixels: a 15 x 20 sprite takes 302 bytes.
  std::vector<uint8_t> bytes(c.pixels.size() + 2);
  bytes[0] = static_cast<uint8_t>(c.width);
  bytes[1] = static_cast<uint8_t>(c.height);
  std::copy(c.pixels.begin(), c.pixels.end(), bytes.begin() + 2);
  return bytes;
}

}  // namespace assets
