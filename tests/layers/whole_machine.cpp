// Compiled as a game folder is: the hosts' header of the machine must not be found.
#include "pc/pc.h"

void MoveTheClock() {
  pc::AdvanceClock(pc::Clock() + 1000);
}
