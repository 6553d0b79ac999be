// Compiled as a game folder is: the host's face of the machine must not be found.
#include "pc/host_side.h"

void PowerOn() {
  pc::Boot();
}
