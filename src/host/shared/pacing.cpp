/*
 * Derives one pacing step from three clock values and keeps no state.
 */
#include "host/shared/pacing.h"

#include <algorithm>

namespace host {

PaceStep Pace(uint64_t realUs, uint64_t clockUs, uint64_t untilUs) {
  PaceStep step;
  step.advance = untilUs;
  if (realUs > clockUs + kMaxLagUs) {
    step.rebase = true;
    realUs = clockUs;
  }
  // With realUs and clockUs both 5000 and untilUs 6000 this sleeps 10000, a whole slice.
  if (untilUs > realUs) step.sleepUs = std::max(untilUs, clockUs + kSliceUs) - realUs;
  return step;
}

}  // namespace host
