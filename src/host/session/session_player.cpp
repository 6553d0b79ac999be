/*
 * Hands a session's events to the input layer in order, with next_ keeping the place between
 * calls.
 */
#include "host/session/session_player.h"

#include "host/shared/input_layer.h"

namespace host {

uint64_t SessionPlayer::Deliver(Stamp now) {
  const std::vector<SessionEvent>& events = session_.events;
  while (next_ < events.size() && events[next_].at <= now) {
    const SessionEvent& e = events[next_];
    // next_ stays on the End event, so every later call stops here again.
    if (e.kind == EventKind::End) {
      reachedEnd_ = true;
      return now.us;
    }
    host::Deliver(e);
    ++next_;
  }
  return next_ < events.size() ? events[next_].at.us : now.us;
}

}  // namespace host
