#include "platform/keys.h"

#include "platform/pc/pc.h"
#include "platform/runtime.h"

namespace {

// The scan code of a key without a character, due at the next read.
bool secondCodeDue = false;
uint8_t secondCode = 0;

}  // namespace

void StartRunTime() {
  secondCodeDue = false;
}

bool KeyPressed() {
  pc::KeyTestIdle();
  if (secondCodeDue) return true;
  pc::Regs r;
  r.ax = 0x1100;
  pc::KeyboardInterrupt(r);
  return !r.zf;
}

uint8_t ReadKey() {
  if (secondCodeDue) {
    secondCodeDue = false;
    return secondCode;
  }
  pc::Regs r;
  r.ax = 0x1000;
  pc::KeyboardInterrupt(r);
  auto character = static_cast<uint8_t>(r.ax & 0xFF);
  // Enhanced keys report E0h for the grey cursor block; the read gives them as 0 too.
  if (character == 0xE0 && (r.ax >> 8) != 0) character = 0;
  if (character == 0) {
    secondCodeDue = true;
    secondCode = static_cast<uint8_t>(r.ax >> 8);
  }
  return character;
}
