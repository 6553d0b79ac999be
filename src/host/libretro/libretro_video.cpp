#include "host/libretro/libretro_video.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/shared/picture.h"

namespace host {
namespace {

// Where two rows first differ, and one past where they last do, a machine word at a time.
size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return i + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}
size_t EndOfDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t end = n;
  for (; end >= 8; end -= 8) {
    uint64_t x, y;
    std::memcpy(&x, a + end - 8, 8);
    std::memcpy(&y, b + end - 8, 8);
    if (x != y) return end - static_cast<size_t>(std::countl_zero(x ^ y)) / 8;
  }
  while (end > 0 && a[end - 1] == b[end - 1]) --end;
  return end;
}

}  // namespace

bool CoreVideo::Update(const pc::DisplayView& view, bool withPointer) {
  if (made_ && view.changes == changes_ && withPointer == pointer_) return false;
  changes_ = view.changes;
  pointer_ = withPointer;
  // The pieces of the captured picture, converted straight into the frontend's pixels.
  const bool graphics = view.mode == pc::kGraphicsMode;
  const uint8_t* indices = view.vram;
  if (!graphics) {
    text_.resize(static_cast<size_t>(kTextWidth) * kTextHeight);
    DrawTextScreen(view.text, text_.data());
    indices = text_.data();
  }
  // The colours are made again only when the DAC or the mode changed.
  uint32_t xrgb[256];
  if (made_ && view.mode == mode_ && (!graphics || std::memcmp(view.dac, dac_, sizeof dac_) == 0)) {
    std::memcpy(xrgb, xrgb_, sizeof xrgb);
  } else {
    uint8_t colours[256][3];
    if (graphics) {
      DacColours(view.dac, colours);
    } else {
      TextColours(colours);
    }
    for (int k = 0; k < 256; ++k) {
      xrgb[k] = uint32_t{colours[k][0]} << 16 | uint32_t{colours[k][1]} << 8 | colours[k][2];
    }
  }
  if (graphics) std::memcpy(dac_, view.dac, sizeof dac_);
  const int width = graphics ? pc::kScreenWidth : kTextWidth;
  const int height = graphics ? pc::kScreenHeight : kTextHeight;
  const auto count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Another mode or other colours: every row again.
  const bool whole = !made_ || view.mode != mode_ || std::memcmp(xrgb, xrgb_, sizeof xrgb) != 0;
  made_ = true;
  mode_ = view.mode;
  width_ = width;
  height_ = height;
  std::memcpy(xrgb_, xrgb, sizeof xrgb);
  pixels_.resize(count);
  shown_.resize(count);
  const auto w = static_cast<size_t>(width);
  for (int y = 0; y < height; ++y) {
    const size_t at = static_cast<size_t>(y) * w;
    const bool underPointer = y >= pointerTop_ && y < pointerBottom_;
    size_t from = 0, to = w;
    if (!whole && !underPointer) {
      if (std::memcmp(&indices[at], &shown_[at], w) == 0) continue;
      // Within the row, only the stretch that changed: a ball, a paddle, a digit.
      from = FirstDifference(&indices[at], &shown_[at], w);
      to = EndOfDifference(&indices[at], &shown_[at], w);
    }
    std::memcpy(&shown_[at + from], &indices[at + from], to - from);
    for (size_t x = from; x < to; ++x) pixels_[at + x] = xrgb[indices[at + x]];
  }
  pointerTop_ = pointerBottom_ = 0;
  if (withPointer && view.pointerShown) {
    // As the window draws it: clipped to the picture, twice as large on the text screen.
    const int scale = graphics ? 1 : 2;
    pointerTop_ = std::max(0, view.pointerY * scale);
    pointerBottom_ = std::clamp(view.pointerY * scale + kPointerHeight * scale, 0, height);
    for (int py = 0; py < kPointerHeight * scale; ++py) {
      for (int px = 0; px < kPointerWidth * scale; ++px) {
        const uint8_t c = PointerPixel(px / scale, py / scale);
        const int x = view.pointerX * scale + px, y = view.pointerY * scale + py;
        if (c == 0 || x < 0 || y < 0 || x >= width || y >= height) continue;
        pixels_[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = c == 2 ? 0xFFFFFF : 0;
      }
    }
  }
  return true;
}

}  // namespace host
