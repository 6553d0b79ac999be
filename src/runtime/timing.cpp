/*
 * Turns milliseconds into the microseconds by which machine time is advanced.
 */
#include "runtime/timing.h"

#include "pc/pc.h"

void Delay(uint16_t ms) {
  if (ms != 0) pc::PassTime(uint64_t{ms} * 1000);
}
