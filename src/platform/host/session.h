// The session file: what a run started from and every input event delivered to it, stamped with
// the machine time of the idle point that delivered it. A run is a function of its input, so the
// same file replays the same run (docs/sessions.md describes the format).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

constexpr int kSessionVersion = 1;
// The name of the session the window program always keeps, in the player's folder.
constexpr const char* kLastSessionName = "last-session.rec";

struct FileDigest {
  std::string name;
  std::array<uint8_t, 32> sha256{};
};

struct SessionHeader {
  std::string program;  // the version of the program that recorded it
  uint32_t heapLimit = 0;
  bool mouseDriver = true;        // plugged at power-on
  std::vector<FileDigest> files;  // every data file the run could read, by name
  bool hasRecords = false;        // records.dat existed at the start
  std::vector<uint8_t> records;   // and held these bytes
};

// Where an event was delivered: the machine time, and which of the idle points at that same
// time it was (the first is 0; the program often passes several without time passing).
struct Stamp {
  uint64_t us = 0;
  uint32_t ordinal = 0;
  auto operator<=>(const Stamp&) const = default;
};

enum class EventKind { Key, Move, Buttons, Driver, End };
enum class EndReason { Exit, Closed, Fault };

struct SessionEvent {
  Stamp at;
  EventKind kind = EventKind::Key;
  uint8_t character = 0, scan = 0;  // Key
  int16_t x = 0, y = 0;             // Move: the raw driver position asked for
  uint16_t buttons = 0;             // Buttons: bit 0 left, bit 1 right
  bool plugged = true;              // Driver
  EndReason reason = EndReason::Exit;
  int exitCode = 0;  // End by Exit
};

struct Session {
  SessionHeader header;
  std::vector<SessionEvent> events;  // in stamp order, the last one the End
};

struct SessionError {
  int line = 0;  // from 1
  std::string message;
};

// The text of the version line and the header, each line ended by a line feed.
std::string SessionHeaderText(const SessionHeader& header);
// One event line, ended by a line feed.
std::string SessionEventLine(const SessionEvent& event);

// The whole file, checked before anything of it is used: false, with the first bad line, for a
// wrong version, a line that is not of the format, an event out of order, a time going back, a
// missing end or anything after it.
bool ParseSession(std::string_view bytes, Session& session, SessionError& error);

}  // namespace host
