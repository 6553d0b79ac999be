// VGA: the BIOS mode service, video memory, the DAC ports and the retrace in the status port.
#include <algorithm>
#include <cstring>
#include <string>

#include "pc/internal.h"

namespace pc {
namespace {

uint64_t RefreshIndex(uint64_t t) {
  return t / kRefreshUs;
}
bool InRetrace(uint64_t t) {
  return t % kRefreshUs < kRetraceUs;
}

// The 24 hues of the adapter's default colours at one intensity and saturation: blue to red to
// green and back, five levels from the weak to the full component.
void HueWheel(uint8_t* out, const uint8_t level[5]) {
  const uint8_t lo = level[0], hi = level[4];
  int n = 0;
  auto put = [&](uint8_t r, uint8_t g, uint8_t b) {
    out[n * 3] = r;
    out[n * 3 + 1] = g;
    out[n * 3 + 2] = b;
    ++n;
  };
  for (int i = 0; i < 4; ++i) put(level[i], lo, hi);
  for (int i = 4; i > 0; --i) put(hi, lo, level[i]);
  for (int i = 0; i < 4; ++i) put(hi, level[i], lo);
  for (int i = 4; i > 0; --i) put(level[i], hi, lo);
  for (int i = 0; i < 4; ++i) put(lo, hi, level[i]);
  for (int i = 4; i > 0; --i) put(lo, level[i], hi);
}

}  // namespace

void VideoChanged() {
  Machine& m = State();
  DisplayChanged();
  std::fill(std::begin(m.rowChanges), std::end(m.rowChanges), m.displayChanges);
}

void SetDefaultPalette(uint8_t dac[kDacBytes]) {
  static const uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                     {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                     {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                     {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static const uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  static const uint8_t levels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  std::memset(dac, 0, 768);
  std::memcpy(dac, ega, sizeof ega);
  for (int i = 0; i < 16; ++i) std::fill_n(dac + (16 + i) * 3, 3, grey[i]);
  for (int g = 0; g < 9; ++g) HueWheel(dac + (32 + 24 * g) * 3, levels[g]);
}

void VideoInterrupt(Regs& r) {
  Machine& m = State();
  const uint8_t function = static_cast<uint8_t>(r.ax >> 8);
  const uint8_t mode = static_cast<uint8_t>(r.ax & 0xFF);
  if (function != 0x00 || (mode != kGraphicsMode && mode != kTextMode)) {
    throw Fault{"INT 10h: unsupported call AX=" + std::to_string(r.ax)};
  }
  m.mode = mode;
  VideoChanged();
  SetDefaultPalette(m.dac);
  m.dacWriteIndex = 0;
  m.dacComponent = 0;
  if (mode == kGraphicsMode) {
    std::memset(m.vram, 0, sizeof m.vram);
  } else {
    ConsoleClear();
  }
}

uint8_t* VideoMemory() {
  VideoChanged();
  return State().vram;
}

void WriteVideoMemory(uint32_t offset, const uint8_t* bytes, uint32_t count) {
  Machine& m = State();
  if (offset > kVideoBytes || count > kVideoBytes - offset) {
    throw Fault{"video memory written past its end: " + std::to_string(count) + " bytes at " +
                std::to_string(offset)};
  }
  // Row by row, so that a screen copied over its like counts only the rows that differ (in a
  // game, those the ball and the paddle crossed).
  const uint64_t next = m.displayChanges + 1;
  bool changed = false;
  for (uint32_t at = offset, end = offset + count; at < end;) {
    const uint32_t row = at / kScreenWidth;
    const uint32_t n = std::min(end, (row + 1) * kScreenWidth) - at;
    if (std::memcmp(m.vram + at, bytes, n) != 0) {
      std::memcpy(m.vram + at, bytes, n);
      m.rowChanges[row] = next;
      changed = true;
    }
    at += n;
    bytes += n;
  }
  if (changed) m.displayChanges = next;
}

uint8_t PortIn(uint16_t port) {
  Machine& m = State();
  if (port != 0x3DA) throw Fault{"IN from unsupported port " + std::to_string(port)};
  const uint64_t k = RefreshIndex(m.clockUs);
  if (InRetrace(m.clockUs) && static_cast<int64_t>(k) > m.lastRetraceUsed) return 0x09;
  // Polling for the retrace: nothing happens until the next one begins.
  IdleUntil((k + 1) * kRefreshUs);
  return 0x00;
}

void PortOut(uint16_t port, uint8_t value) {
  Machine& m = State();
  switch (port) {
    case 0x3C8: {
      m.dacWriteIndex = value;
      m.dacComponent = 0;
      // A load begun in a retrace takes that retrace: the 768 writes outlast it.
      if (InRetrace(m.clockUs)) {
        m.lastRetraceUsed =
            std::max(m.lastRetraceUsed, static_cast<int64_t>(RefreshIndex(m.clockUs)));
      }
      return;
    }
    case 0x3C9: {
      // The DAC holds 6 bits a component.
      m.dac[m.dacWriteIndex * 3 + m.dacComponent] = value & 0x3F;
      DisplayChanged();
      if (++m.dacComponent == 3) {
        m.dacComponent = 0;
        if (++m.dacWriteIndex == 0) ++m.dacLoads;
      }
      return;
    }
    default:
      throw Fault{"OUT to unsupported port " + std::to_string(port)};
  }
}

}  // namespace pc
