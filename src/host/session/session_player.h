// Replaying a session: each event is delivered at the idle point of its stamp, through the same
// input calls that delivered it when it was recorded, so the replay is the same run.
#pragma once

#include <cstdint>

#include "host/session/session.h"

namespace host {

class SessionPlayer {
 public:
  // The session must stay alive while it is played.
  explicit SessionPlayer(const Session& session) : session_(session) {}

  // Called by a host at each idle point, after IdlePoint: delivers the events stamped there (and
  // any whose idle point the run passed without stopping at it). Returns the machine time of the
  // next event, which the host must not let the clock pass.
  uint64_t Deliver(Stamp now);
  // The run has reached the session's end: the window was closed here, or the program, which
  // ended by itself before this idle point when it was recorded, runs on. The host stops it.
  bool Ended() const { return reachedEnd_; }
  const SessionEvent& End() const { return session_.events.back(); }

 private:
  const Session& session_;
  size_t next_ = 0;
  bool reachedEnd_ = false;
};

}  // namespace host
