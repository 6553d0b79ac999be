// Compiled as a game folder is: the host's face of the machine must not be found.
#include "platform/pc/host_side.h"

void PushPastTheRecorder() {
  pc::PushKeystroke(' ', 0x39);
}
