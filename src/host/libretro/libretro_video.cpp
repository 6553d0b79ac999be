#include "host/libretro/libretro_video.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "host/shared/picture.h"

namespace host {
namespace {

#if defined(__SSE2__)
// Whether 64 bytes at a and b are all alike: most of a changed row is, in a game.
bool Alike64(const uint8_t* a, const uint8_t* b) {
  __m128i same = _mm_set1_epi8(-1);
#pragma GCC unroll 4
  for (int k = 0; k < 64; k += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    same = _mm_and_si128(same, _mm_cmpeq_epi8(x, y));
  }
  return _mm_movemask_epi8(same) == 0xFFFF;
}
// The bits of the 16 bytes at a and b that are alike.
uint32_t Alike16(const uint8_t* a, const uint8_t* b) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
}
#endif

// Where two rows first differ, and one past where they last do: 64 bytes at a time where the
// processor compares 16 at once, then 16, then a machine word at a time.
size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  while (i + 64 <= n && Alike64(a + i, b + i)) i += 64;
  for (; i + 16 <= n; i += 16) {
    const uint32_t same = Alike16(a + i, b + i);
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
  while (end >= 64 && Alike64(a + end - 64, b + end - 64)) end -= 64;
  for (; end >= 16; end -= 16) {
    const auto same = static_cast<uint16_t>(Alike16(a + end - 16, b + end - 16));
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

// Where two rows of n bytes (a multiple of 64, at most kTextWidth) first differ, and one past
// where they last do; false when they are alike throughout.
bool Difference(const uint8_t* a, const uint8_t* b, size_t n, size_t& from, size_t& to) {
  from = FirstDifference(a, b, n);
  if (from == n) return false;
  to = EndOfDifference(a, b, n);
  return true;
}
static_assert(pc::kScreenWidth % 64 == 0 && kTextWidth % 64 == 0);

// The rows of video memory counted after since, into rows; how many.
size_t ChangedRows(const uint64_t* counts, uint64_t since, uint16_t* rows) {
  size_t n = 0;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    rows[n] = static_cast<uint16_t>(y);
    n += counts[y] > since;
  }
  return n;
}

#if defined(__x86_64__)
#define TROMPELINO_WIDE __attribute__((target("avx512f,avx512bw")))
// The same with AVX-512's compares into masks. A row is compared 64 bytes at a time, all of it:
// no branch waits on where in the row it changed, which differs from row to row (a ball here,
// a digit there).
TROMPELINO_WIDE bool WideDifference(const uint8_t* a, const uint8_t* b, size_t n, size_t& from,
                                    size_t& to) {
  uint64_t differ[kTextWidth / 64];
  uint32_t blocks = 0;  // a bit for each 64 bytes that differ
  for (size_t k = 0; k < n / 64; ++k) {
    differ[k] =
        _mm512_cmpneq_epi8_mask(_mm512_loadu_si512(a + 64 * k), _mm512_loadu_si512(b + 64 * k));
    blocks |= uint32_t{differ[k] != 0} << k;
  }
  if (blocks == 0) return false;
  const auto first = static_cast<size_t>(std::countr_zero(blocks));
  const auto last = static_cast<size_t>(31 - std::countl_zero(blocks));
  from = 64 * first + static_cast<size_t>(std::countr_zero(differ[first]));
  to = 64 * (last + 1) - static_cast<size_t>(std::countl_zero(differ[last]));
  return true;
}
TROMPELINO_WIDE size_t WideChangedRows(const uint64_t* counts, uint64_t since, uint16_t* rows) {
  static_assert(pc::kScreenHeight % 8 == 0);
  size_t n = 0;
  const __m512i after = _mm512_set1_epi64(static_cast<long long>(since));
  for (int y = 0; y < pc::kScreenHeight; y += 8) {
    for (unsigned m = _mm512_cmpgt_epu64_mask(_mm512_loadu_si512(counts + y), after); m != 0;
         m &= m - 1) {
      rows[n++] = static_cast<uint16_t>(y + std::countr_zero(m));
    }
  }
  return n;
}
#endif

// The scans of this processor: AVX-512's where it has them.
struct Scans {
  bool (*difference)(const uint8_t*, const uint8_t*, size_t, size_t&, size_t&);
  size_t (*changedRows)(const uint64_t*, uint64_t, uint16_t*);
};
constexpr Scans kPortableScans{Difference, ChangedRows};
Scans ProcessorScans() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
    return {WideDifference, WideChangedRows};
  }
#endif
  return kPortableScans;
}
Scans scans = ProcessorScans();

// Indices through the colour table, and kept as the indices shown: the loop a picture spends
// its time in, unrolled so that a pixel costs a load of its index, one of its colour and two
// stores.
void Convert(const uint8_t* indices, uint8_t* shown, uint32_t* pixels, size_t n,
             const uint32_t* xrgb) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::memcpy(shown + i, indices + i, 8);
#pragma GCC unroll 8
    for (size_t k = 0; k < 8; ++k) pixels[i + k] = xrgb[indices[i + k]];
  }
  for (; i < n; ++i) {
    shown[i] = indices[i];
    pixels[i] = xrgb[indices[i]];
  }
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
  const bool graphics = view.mode == pc::kGraphicsMode;
  const int width = graphics ? pc::kScreenWidth : kTextWidth;
  const int height = graphics ? pc::kScreenHeight : kTextHeight;
  const auto w = static_cast<size_t>(width);
  const uint8_t* indices = view.vram;
  if (!graphics) {
    text_.resize(w * static_cast<size_t>(height));
    DrawTextScreen(view.text, text_.data());
    indices = text_.data();
  }
  // The colours are made again only when the mode or the DAC changed.
  const bool anew = !made_ || view.mode != mode_;
  bool recoloured = false;
  uint32_t xrgb[256];
  if (anew || (graphics && std::memcmp(view.dac, dac_, sizeof dac_) != 0)) {
    Colours(view, xrgb);
    recoloured = std::memcmp(xrgb, xrgb_, sizeof xrgb) != 0;
    if (graphics) std::memcpy(dac_, view.dac, sizeof dac_);
  }
  if (anew) {
    made_ = true;
    mode_ = view.mode;
    width_ = width;
    height_ = height;
    pixels_.resize(w * static_cast<size_t>(height));
    shown_.resize(pixels_.size());
    byColourMade_ = false;
  }
  // The rows to make again: in video memory, those counted since the last picture; on the text
  // screen, those that differ from it.
  uint16_t rows[kTextHeight];
  size_t count = 0;
  if (graphics) {
    count = scans.changedRows(view.rowChanges, shownChanges, rows);
  } else {
    for (int y = 0; y < height; ++y) {
      const size_t at = static_cast<size_t>(y) * w;
      rows[count] = static_cast<uint16_t>(y);
      count += std::memcmp(&indices[at], &shown_[at], w) != 0;
    }
  }
  if (count != 0) byColourMade_ = false;
  // A fade's step: the same indices in other colours. Only the pixels of the colours that
  // changed are written, found through the places of each colour; about a third of them.
  if (recoloured && !anew && count == 0) Recolour(xrgb);
  if (recoloured) std::memcpy(xrgb_, xrgb, sizeof xrgb);
  if (anew || (recoloured && count != 0)) {
    // Every pixel anew.
    Convert(indices, shown_.data(), pixels_.data(), shown_.size(), xrgb_);
  } else {
    for (size_t k = 0; k < count; ++k) {
      // Within the row, only the stretch that changed: a ball, a paddle, a digit.
      const size_t at = size_t{rows[k]} * w;
      size_t from = 0, to = 0;
      if (!scans.difference(&indices[at], &shown_[at], w, from, to)) continue;  // as it was
      Convert(&indices[at + from], &shown_[at + from], &pixels_[at + from], to - from, xrgb_);
    }
    // The pointer's pixels are put back as the picture has them.
    for (int y = pointerTop_; y < pointerBottom_; ++y) {
      const size_t at = static_cast<size_t>(y) * w;
      Convert(&shown_[at], &shown_[at], &pixels_[at], w, xrgb_);
    }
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

void CoreVideo::PortableScansOnly(bool portable) {
  scans = portable ? kPortableScans : ProcessorScans();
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
#pragma GCC unroll 4
    for (; place != end; ++place) pixels_[*place] = colour;
  }
}

}  // namespace host
