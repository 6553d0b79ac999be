// Compiled as a host is: input goes to the machine through the input layer, which records it.
#include "host/shared/input_layer.h"
#include "pc/pc.h"

void PressSpace() {
  host::Keystroke(' ', 0x39);
  pc::AdvanceClock(pc::Clock() + 1000);
}
