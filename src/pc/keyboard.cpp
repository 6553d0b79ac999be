// The BIOS keyboard buffer and INT 16h functions 10h and 11h.
#include <string>

#include "pc/input_calls.h"
#include "pc/internal.h"

namespace pc {

void PushKeystroke(uint8_t character, uint8_t scan) {
  Machine& m = State();
  // Original: the BIOS beeps and drops the sixteenth key.
  if (m.keyCount == kKeyboardBufferSize) return;
  m.keys[(m.keyHead + m.keyCount) % kKeyboardBufferSize] = {character, scan};
  ++m.keyCount;
}

void KeyboardInterrupt(Regs& r) {
  Machine& m = State();
  const uint8_t function = static_cast<uint8_t>(r.ax >> 8);
  if (function == 0x10) {
    while (m.keyCount == 0) IdleUntil(m.clockUs + 1000);
    const Keystroke k = m.keys[m.keyHead];
    m.keyHead = static_cast<uint8_t>((m.keyHead + 1) % kKeyboardBufferSize);
    --m.keyCount;
    r.ax = static_cast<uint16_t>(k.scan << 8 | k.character);
    return;
  }
  if (function == 0x11) {
    r.zf = m.keyCount == 0;
    if (!r.zf) {
      const Keystroke k = m.keys[m.keyHead];
      r.ax = static_cast<uint16_t>(k.scan << 8 | k.character);
    }
    return;
  }
  throw Fault{"INT 16h: unsupported function " + std::to_string(function)};
}

}  // namespace pc
