// Compiled as a host is: the machine's input lines must not be found, so that no key or mouse
// event reaches the machine past the session recorder.
#include "pc/input_calls.h"

void PushPastTheRecorder() {
  pc::PushKeystroke(' ', 0x39);
}
