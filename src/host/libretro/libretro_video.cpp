#include "host/libretro/libretro_video.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/shared/picture.h"

namespace host {
namespace {

// Where two rows first differ, and one past where they last do: sixteen bytes at a time where
// the processor compares them so, then a machine word at a time.
size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const auto same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    if (same != 0xFFFF) return i + static_cast<size_t>(std::countr_one(same));
  }
#endif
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
#if defined(__SSE2__)
  for (; end >= 16; end -= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + end - 16));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + end - 16));
    const auto same = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    if (same != 0xFFFF) return end - static_cast<size_t>(std::countl_one(same));
  }
#endif
  for (; end >= 8; end -= 8) {
    uint64_t x, y;
    std::memcpy(&x, a + end - 8, 8);
    std::memcpy(&y, b + end - 8, 8);
    if (x != y) return end - static_cast<size_t>(std::countl_zero(x ^ y)) / 8;
  }
  while (end > 0 && a[end - 1] == b[end - 1]) --end;
  return end;
}

// Indices through the colour table: the loop a whole picture spends its time in, unrolled so
// that a pixel costs a load of its index, one of its colour and a store.
void Convert(const uint8_t* indices, uint32_t* pixels, size_t n, const uint32_t* xrgb) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8, indices += 8, pixels += 8) {
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) pixels[k] = xrgb[indices[k]];
  }
  for (; i < n; ++i) *pixels++ = xrgb[*indices++];
}

// The frontend's colour of each DAC entry, or of each text colour.
void Colours(const pc::DisplayView& view, uint32_t xrgb[256]) {
  if (view.mode != pc::kGraphicsMode) {
    uint8_t colours[256][3];
    TextColours(colours);
    for (int k = 0; k < 256; ++k) {
      xrgb[k] = uint32_t{colours[k][0]} << 16 | uint32_t{colours[k][1]} << 8 | colours[k][2];
    }
    return;
  }
  static const auto expanded = [] {
    std::array<uint32_t, 64> e{};
    for (uint8_t v = 0; v < 64; ++v) e[v] = ExpandDac(v);
    return e;
  }();
  for (int k = 0; k < 256; ++k) {
    const uint8_t* c = view.dac + 3 * k;
    xrgb[k] = expanded[c[0] & 63] << 16 | expanded[c[1] & 63] << 8 | expanded[c[2] & 63];
  }
}

}  // namespace

bool CoreVideo::Update(const pc::DisplayView& view, bool withPointer) {
  if (made_ && view.changes == changes_ && withPointer == pointer_) return false;
  const uint64_t shownChanges = changes_;  // the count the pixels were made at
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
  const bool anew = !made_ || view.mode != mode_;
  uint32_t xrgb[256];
  if (!anew && (!graphics || std::memcmp(view.dac, dac_, sizeof dac_) == 0)) {
    std::memcpy(xrgb, xrgb_, sizeof xrgb);
  } else {
    Colours(view, xrgb);
  }
  if (graphics) std::memcpy(dac_, view.dac, sizeof dac_);
  const int width = graphics ? pc::kScreenWidth : kTextWidth;
  const int height = graphics ? pc::kScreenHeight : kTextHeight;
  const auto count = static_cast<size_t>(width) * static_cast<size_t>(height);
  const bool recoloured = !anew && std::memcmp(xrgb, xrgb_, sizeof xrgb) != 0;
  // Video memory as it was at the last picture: the rows say when they last changed.
  bool untouched = graphics && !anew;
  for (int y = 0; untouched && y < height; ++y) untouched = view.rowChanges[y] <= shownChanges;
  if (!untouched) byColourMade_ = false;
  made_ = true;
  mode_ = view.mode;
  width_ = width;
  height_ = height;
  pixels_.resize(count);
  shown_.resize(count);
  // A fade's step: the same indices in other colours. Only the pixels of the colours that
  // changed are written, found through the places of each colour; about a third of them.
  const bool recolourOnly = recoloured && untouched;
  if (recolourOnly) Recolour(xrgb);
  std::memcpy(xrgb_, xrgb, sizeof xrgb);
  const auto w = static_cast<size_t>(width);
  for (int y = 0; y < height; ++y) {
    const size_t at = static_cast<size_t>(y) * w;
    const bool underPointer = y >= pointerTop_ && y < pointerBottom_;
    size_t from = 0, to = w;
    if (!underPointer) {
      if (recolourOnly) continue;
      if (!anew && !recoloured) {
        // Video memory's rows say when they changed; the text screen's are compared.
        if (graphics ? view.rowChanges[y] <= shownChanges
                     : std::memcmp(&indices[at], &shown_[at], w) == 0) {
          continue;
        }
        // Within the row, only the stretch that changed: a ball, a paddle, a digit.
        from = FirstDifference(&indices[at], &shown_[at], w);
        if (from == w) continue;  // written again as it was
        to = EndOfDifference(&indices[at], &shown_[at], w);
      }
    }
    std::memcpy(&shown_[at + from], &indices[at + from], to - from);
    Convert(&indices[at + from], &pixels_[at + from], to - from, xrgb);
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

void CoreVideo::Recolour(const uint32_t xrgb[256]) {
  if (!byColourMade_) {
    // The places of video memory sorted by their colour, counted first.
    std::array<uint32_t, 257> start{};
    for (const uint8_t index : shown_) ++start[index + 1u];
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    colourStart_ = start;
    byColour_.resize(shown_.size());
    for (size_t at = 0; at < shown_.size(); ++at) {
      byColour_[start[shown_[at]]++] = static_cast<uint16_t>(at);
    }
    byColourMade_ = true;
  }
  for (size_t c = 0; c < 256; ++c) {
    if (xrgb[c] == xrgb_[c]) continue;
    const uint32_t colour = xrgb[c];
    const uint16_t* place = byColour_.data() + colourStart_[c];
    const uint16_t* const end = byColour_.data() + colourStart_[c + 1];
    for (; place != end; ++place) pixels_[*place] = colour;
  }
}

}  // namespace host
