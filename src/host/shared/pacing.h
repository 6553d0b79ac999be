// How a host that runs against real time lets machine time pass at an idle point: machine time
// never runs ahead of real time, and a busy loop sleeps instead of spinning. Written once for
// every such host (the window, the web page); SDL and the browser only do the sleeping.
#pragma once

#include <cstdint>

namespace host {

// Machine time may fall this far behind real time (a slow stretch) and catch up; beyond it (the
// window dragged, the process stopped) real time is rebased so that machine time does not race.
constexpr uint64_t kMaxLagUs = 250000;
// The shortest sleep. A program polling every 1 ms sleeps in slices this long; the polls that
// follow return at once until machine time has caught up, so its input is stamped a little late.
constexpr uint64_t kSliceUs = 10000;

struct PaceStep {
  bool rebase = false;   // real time restarts at the machine clock before anything else
  uint64_t sleepUs = 0;  // then sleep this long (0: not at all)
  uint64_t advance = 0;  // and move the clock here, but never past real time after the sleep
};

// Called by the host at every idle point with real time (in machine microseconds since its last
// rebase), the machine clock and the idle point's target. Pure: the same arguments, the same step.
PaceStep Pace(uint64_t realUs, uint64_t clockUs, uint64_t untilUs);

}  // namespace host
