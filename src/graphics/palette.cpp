#include "graphics/palette.h"

#include "pc/services.h"
#include "runtime/timing.h"

namespace {

// One pass of a fade: every component scaled by i / steps, in 32-bit integers.
void FadeStep(int32_t i, int16_t steps) {
  Palette work;
  for (int k = 0; k < 768; ++k) {
    work.value[k] = static_cast<uint8_t>((i * CurrentPalette.value[k]) / steps);
  }
  SetPalette(work);
}

}  // namespace

void SetPalette(const Palette& palette) {
  while ((pc::PortIn(0x3DA) & 0x08) == 0) {
  }
  pc::PortOut(0x3C8, 0);
  for (const uint8_t v : palette.value) pc::PortOut(0x3C9, v);
}

void FadeIn(int16_t steps) {
  if (steps < 0) return;
  // A count of 0 would divide by zero: the end palette is loaded once.
  if (steps == 0) return SetPalette(CurrentPalette);
  for (int32_t i = 0; i <= steps; ++i) FadeStep(i, steps);
}

void FadeOut(int16_t steps) {
  if (steps < 0) return;
  if (steps == 0) return BlackPalette();
  for (int32_t i = steps; i >= 0; --i) FadeStep(i, steps);
}

void BlackPalette() {
  SetPalette(Palette{});
}

void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
  const auto offset = static_cast<uint16_t>(320 * y + x - 1);
  if (offset < 64000) pc::WriteVideoMemory(offset, &colour, 1);
}

void CloseCurtain() {
  for (uint16_t i = 0; i <= 100; ++i) {
    Delay(30);
    for (uint16_t x = 1; x <= 320; ++x) PutPixel(x, i, 0);
    for (uint16_t x = 1; x <= 320; ++x) PutPixel(x, static_cast<uint16_t>(199 - i), 0);
  }
}
