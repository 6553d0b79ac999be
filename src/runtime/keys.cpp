#include "runtime/keys.h"

#include "pc/machine.h"

bool KeyPressed() {
  pc::KeyTestIdle();
  if (pc::State().secondCodeDue) return true;
  pc::Regs r;
  r.ax = 0x1100;
  pc::KeyboardInterrupt(r);
  return !r.zf;
}

uint8_t ReadKey() {
  pc::Machine& m = pc::State();
  if (m.secondCodeDue) {
    m.secondCodeDue = false;
    return m.secondCode;
  }
  pc::Regs r;
  r.ax = 0x1000;
  pc::KeyboardInterrupt(r);
  auto character = static_cast<uint8_t>(r.ax & 0xFF);
  // Enhanced keys report E0h for the grey cursor block; the read gives them as 0 too.
  if (character == 0xE0 && (r.ax >> 8) != 0) character = 0;
  if (character == 0) {
    m.secondCodeDue = true;
    m.secondCode = static_cast<uint8_t>(r.ax >> 8);
  }
  return character;
}
