/*
 * Peeks and reads by turns until the zero flag reports no key waiting.
 */
#include "input/keyboard.h"

#include "pc/services.h"

void FlushKeyboard() {
  for (;;) {
    pc::Regs r;
    r.ax = 0x1100;
    pc::KeyboardInterrupt(r);
    if (r.zf) return;
    r.ax = 0x1000;
    pc::KeyboardInterrupt(r);
  }
}
