/*
 * Passes input to the emulated machine and, while a recorder is set, records each event with the
 * stamp of the current idle point. IdlePoint has to run before the input of that point is
 * delivered, or the events would carry the previous stamp. Deliver sends a session's event through
 * the same functions as live input, so it is recorded too.
 */
#include "platform/host/input.h"

#include <algorithm>

#include "platform/host/session_recorder.h"
#include "platform/pc/pc.h"

namespace host {
namespace {

SessionRecorder* recorder = nullptr;
Stamp current;
bool counting = false;

void Record(const SessionEvent& event) {
  if (recorder == nullptr) return;
  recorder->Add(event);
}

}  // namespace

// Idle points at 5000, 5000 and 6000 us get ordinals 0, 1 and 0. Without the counting flag, a
// first point at time 0 would match the empty stamp and get ordinal 1.
Stamp IdlePoint() {
  const uint64_t now = pc::Clock();
  if (counting && now == current.us) {
    ++current.ordinal;
  } else {
    current = {now, 0};
  }
  counting = true;
  return current;
}

Stamp CurrentStamp() {
  return current;
}

// Works out the stamp IdlePoint would give now, without storing it.
Stamp NextStamp() {
  const uint64_t now = pc::Clock();
  if (counting && now == current.us) return {now, current.ordinal + 1};
  return {now, 0};
}

void Keystroke(uint8_t character, uint8_t scan) {
  pc::PushKeystroke(character, scan);
  Record({.at = current, .kind = EventKind::Key, .character = character, .scan = scan});
}

void MouseMove(int rawX, int y) {
  // What a session can hold; the driver's ranges lie well inside it.
  const auto x16 = static_cast<int16_t>(std::clamp(rawX, 0, INT16_MAX));
  const auto y16 = static_cast<int16_t>(std::clamp(y, 0, INT16_MAX));
  // Machine and recorder get the same clamped place, so a replay repeats the move exactly.
  pc::MouseMoveTo(x16, y16);
  Record({.at = current, .kind = EventKind::Move, .x = x16, .y = y16});
}

void MouseButtons(uint16_t buttons) {
  pc::MouseSetButtons(buttons);
  Record({.at = current, .kind = EventKind::Buttons, .buttons = buttons});
}

void MouseDriverPlugged(bool plugged) {
  pc::PlugMouse(plugged);
  Record({.at = current, .kind = EventKind::Driver, .plugged = plugged});
}

void Deliver(const SessionEvent& e) {
  switch (e.kind) {
    case EventKind::Key:
      return Keystroke(e.character, e.scan);
    case EventKind::Move:
      return MouseMove(e.x, e.y);
    case EventKind::Buttons:
      return MouseButtons(e.buttons);
    case EventKind::Driver:
      return MouseDriverPlugged(e.plugged);
    case EventKind::End:
      return;
  }
}

void RecordInto(SessionRecorder* r) {
  recorder = r;
  counting = false;
  current = {};
}

}  // namespace host
