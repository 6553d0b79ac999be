// Compiled as a game folder is: the program's face of the machine is there.
#include "pc/services.h"

uint8_t FirstPixel() {
  return pc::VideoMemory()[0];
}
