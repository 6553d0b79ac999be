// Pacing against real time: how long a host sleeps at an idle point and where the clock goes.
#include "host/shared/pacing.h"

#include <gtest/gtest.h>

namespace {

TEST(Pacing, StepsForRealTimeClockAndTarget) {
  // A target at or before real time needs no sleep. Otherwise the sleep runs to the later of the
  // target and the clock plus 10000: real 5000, clock 3000 and target 6000 give 13000 - 5000 =
  // 8000. A clock more than 250000 behind is rebased, so real time then counts from the clock:
  // 15286 - 1000 = 14286. The advance is the target in each row.
  const struct {
    const char* what;
    uint64_t real, clock, until;
    bool rebase;
    uint64_t sleep, advance;
  } cases[] = {
      {"behind real time: no sleep", 5000, 1000, 3000, false, 0, 3000},
      {"the target is now", 3000, 3000, 3000, false, 0, 3000},
      {"a 1 ms poll sleeps a whole slice", 1000, 1000, 2000, false, 10000, 2000},
      {"a frame sleeps to its end", 1000, 1000, 15286, false, 14286, 15286},
      {"the sleep is counted from real time", 5000, 3000, 20000, false, 15000, 20000},
      {"the slice is counted from the clock", 5000, 3000, 6000, false, 8000, 6000},
      {"lagging as far as allowed", 251000, 1000, 2000, false, 0, 2000},
      {"lagging further: rebased", 251001, 1000, 1000, true, 0, 1000},
      {"rebased, then waiting", 900000, 1000, 15286, true, 14286, 15286},
  };
  for (const auto& c : cases) {
    const host::PaceStep step = host::Pace(c.real, c.clock, c.until);
    EXPECT_EQ(step.rebase, c.rebase) << c.what;
    EXPECT_EQ(step.sleepUs, c.sleep) << c.what;
    EXPECT_EQ(step.advance, c.advance) << c.what;
  }
}

}  // namespace
