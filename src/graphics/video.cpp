#include "graphics/video.h"

#include "pc/services.h"

namespace {

void SetMode(uint8_t mode) {
  pc::Regs r;
  r.ax = mode;  // AH = 00h, bit 7 clear: the screen is cleared
  pc::VideoInterrupt(r);
}

}  // namespace

void SetGraphicsMode() {
  SetMode(pc::kGraphicsMode);
}
void SetTextMode() {
  SetMode(pc::kTextMode);
}
