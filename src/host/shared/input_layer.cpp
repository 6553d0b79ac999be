#include "host/shared/input_layer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "host/session/session_recorder.h"
#include "pc/input_calls.h"
#include "pc/pc.h"

namespace host {
namespace {

SessionRecorder* recorder = nullptr;
Stamp current;
bool counting = false;

void Record(const SessionEvent& event) {
  if (recorder == nullptr) return;
  recorder->Add(event);
}

bool IsRecordsName(std::string_view name) {
  constexpr std::string_view kRecords = "records.dat";
  return name.size() == kRecords.size() &&
         std::equal(name.begin(), name.end(), kRecords.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// The bytes of the open file, read from its start; false when they cannot all be read.
bool ReadOpen(int handle, std::vector<uint8_t>& bytes) {
  // More than a session file takes is not kept.
  constexpr uint32_t kLargestKept = 64u << 20;
  uint32_t size = 0, got = 0;
  if (pc::FileSize(handle, size) != 0 || size > kLargestKept) return false;
  bytes.resize(size);
  const bool read = pc::FileSeek(handle, 0) == 0 &&
                    pc::FileRead(handle, bytes.data(), size, got) == 0 && got == size;
  return pc::FileSeek(handle, 0) == 0 && read;
}

// The first open of records.dat, as the program found the file.
void WatchOpen(std::string_view name, bool, uint16_t error, int handle) {
  if (recorder == nullptr || !IsRecordsName(name)) return;
  RecordsStart found;
  found.at = current;
  found.error = error;
  bool linked = false;
  if (error == 0) {
    linked = pc::OpenedThroughLink(handle);
    found.readable = !linked && ReadOpen(handle, found.bytes);
  } else if (int other = -1; pc::FileOpen(name, false, other) == 0) {
    // Denied for writing, it may still be read: a replay then finds the same bytes.
    linked = pc::OpenedThroughLink(other);
    found.readable = !linked && ReadOpen(other, found.bytes);
    pc::FileClose(other);
  }
  // Whatever a link leads to is not the player's table: it never goes into a session.
  if (linked) {
    std::fputs("trompelino: records.dat is a symbolic link: the session does not keep it\n",
               stderr);
  }
  if (!found.readable) found.bytes.clear();
  recorder->Add(std::move(found));
  // Only the first open tells: the program's own writes decide the rest.
  pc::WatchOpens(nullptr);
}

}  // namespace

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
  pc::WatchOpens(r == nullptr ? nullptr : WatchOpen);
  counting = false;
  current = {};
}

}  // namespace host
