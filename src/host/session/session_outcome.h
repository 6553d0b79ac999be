// What a run came to, as its session keeps it and a replay compares: the game's frames, the
// final score of every game, and a digest of the final state.
#pragma once

#include "host/session/session.h"
#include "host/shared/digest.h"

namespace host {

class OutcomeTally {
 public:
  // Called by a host before the run starts: from now on the game's frames are tallied. One tally
  // at a time.
  OutcomeTally();
  // Stops tallying.
  ~OutcomeTally();
  OutcomeTally(const OutcomeTally&) = delete;
  OutcomeTally& operator=(const OutcomeTally&) = delete;

  // Called once the run has ended, its files closed: the outcome, with the final state taken
  // from the machine (its display, and, when the run opened it, records.dat as its current
  // directory holds it). The first call's is the outcome.
  SessionOutcome Outcome(bool recordsOpened);
  // What the run has come to so far, the final state taken as it is now, for a session of the
  // run as if stopped here; the outcome stays to come.
  SessionOutcome SoFar(bool recordsOpened) const;

 private:
  static void Frame(uint32_t frame, int32_t score);
  SessionOutcome outcome_;
  bool done_ = false;
};

}  // namespace host
