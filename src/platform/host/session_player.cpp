#include "platform/host/session_player.h"

#include "platform/host/input.h"

namespace host {

uint64_t SessionPlayer::Deliver(Stamp now) {
  const std::vector<SessionEvent>& events = session_.events;
  while (next_ < events.size() && events[next_].at <= now) {
    const SessionEvent& e = events[next_];
    if (e.kind == EventKind::End) {
      // A program that ended by itself did so after the last idle point it passed.
      const bool byItself = e.reason == EndReason::Exit || e.reason == EndReason::Fault;
      reachedEnd_ = !byItself || e.at < now;
      return now.us;
    }
    host::Deliver(e);
    ++next_;
  }
  return next_ < events.size() ? events[next_].at.us : now.us;
}

}  // namespace host
