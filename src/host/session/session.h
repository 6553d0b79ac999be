// The session file: what a run started from and every input event delivered to it, stamped with
// the machine time of the idle point that delivered it, and what the run came to. A run is a
// function of its input, so the same file replays the same run (docs/sessions.md describes the
// format). Version 2 is written; version 1 is still read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

constexpr int kSessionVersion = 2;
// The name of the session the libretro core keeps of its last run, in the frontend's save folder.
constexpr const char* kLastSessionName = "last-session.rec";

struct FileDigest {
  std::string name;
  std::array<uint8_t, 32> sha256{};
};

struct SessionHeader {
  std::string program;  // the version of the program that recorded it
  uint32_t heapLimit = 0;
  bool mouseDriver = true;  // plugged at power-on
  // Where the data were: the folders the run looked names up in, in that order, as absolute
  // paths (none in a version 1 file), and the name of the mod played, whose folder is the first
  // (empty: no mod).
  std::vector<std::string> folders;
  std::string mod;
  std::vector<FileDigest> files;  // every data file the run could read but records.dat, by name
  // Files the run could read that the session does not keep: symbolic links, whose target is no
  // data of the folder, and files larger than any the game reads. A replay says so.
  std::vector<std::string> unrecorded;
};

// Where an event was delivered: the machine time, and which of the idle points at that same
// time it was (the first is 0; the program often passes several without time passing).
struct Stamp {
  uint64_t us = 0;
  uint32_t ordinal = 0;
  auto operator<=>(const Stamp&) const = default;
};

enum class EventKind { Key, Move, Buttons, Driver, End };
// CutShort is no end a file holds: it is made for a session whose program was killed or crashed,
// at its last event, so that the replay goes as far as the session was recorded.
enum class EndReason { Exit, Closed, Fault, CutShort };

// No run passes more idle points than this at one machine time: every kind of idle point takes
// time when it comes again with no time passed (a poll or a key test 1 ms), so the program
// passes only a few (two in every recorded session) before the clock moves. A stamp beyond it
// would hold a replay at that time without end.
constexpr uint32_t kMostIdlePointsAtOneTime = 1000;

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

// What the run's first open of records.dat found: the high-score table changes the run, and the
// program writes it, so the session keeps it as the run found it, there and then.
struct RecordsStart {
  bool opened = false;    // the run opened it; when not, nothing of it was seen
  Stamp at;               // after the idle point the open came after
  uint16_t error = 0;     // the DOS error of the open: 2 missing, 5 denied; 0 opened
  bool readable = false;  // bytes hold the file (a file denied for writing may still be read)
  std::vector<uint8_t> bytes;
  bool operator==(const RecordsStart&) const = default;
};

// What the run came to: the game frames it ran, the final score of every game played, and a
// SHA-256 of the final state (the display, and records.dat when the run opened it).
struct SessionOutcome {
  uint64_t frames = 0;
  std::vector<int32_t> scores;
  std::array<uint8_t, 32> digest{};
  bool operator==(const SessionOutcome&) const = default;
};

struct Session {
  int version = kSessionVersion;
  SessionHeader header;
  RecordsStart records;
  std::vector<SessionEvent> events;  // in stamp order, the last one the End
  bool hasOutcome = false;           // version 2 files have one
  // The file has no end: its program was killed or crashed. The events are those written (a
  // line cut in the middle left out), the End a CutShort at the last of them.
  bool cutShort = false;
  SessionOutcome outcome;
};

struct SessionError {
  int line = 0;  // from 1
  std::string message;
};

// The text of a session file, written as a run goes: the header first, the events as they come,
// the end last. The events are packed into lines of their own, each ended when Flush is called or
// when it grows long; one writer is needed for the whole file, since each event is written as a
// change from the one before.
class SessionWriter {
 public:
  // The version line and the header.
  static std::string Header(const SessionHeader& header);
  // The event (not the End) appended to out.
  void Add(const SessionEvent& event, std::string& out);
  void Add(const RecordsStart& records, std::string& out);
  // The line of events in progress ended, if there is one.
  void Flush(std::string& out);
  // The end and the outcome, after the last line of events.
  void End(const SessionEvent& end, const SessionOutcome& outcome, std::string& out);

 private:
  void Stamped(uint8_t kind, Stamp at);
  std::string line_;  // the bytes of the line in progress, before they are put as text
  Stamp last_;
  uint64_t lastStep_ = 0;
  uint32_t lastOrdinal_ = 0;
  int16_t x_ = 0, y_ = 0;
};

// The whole file of a session, as SessionWriter writes it.
std::string SessionText(const Session& session);

// The whole file, checked before anything of it is used: false, with the first bad line, for an
// unknown version, a line that is not of the format, an event out of order, a time going back, a
// stamp no run reaches, a header cut short, an end without its outcome or anything after it.
// A file whose events stop without an end is a session cut short (Session::cutShort).
bool ParseSession(std::string_view bytes, Session& session, SessionError& error);

// How the run ended, as the end line says it after its stamp: `exit N`, `closed` or `fault`.
std::string EndText(const SessionEvent& end);

// SHA-256 digests in lower-case hexadecimal, as the file holds them.
std::string DigestText(const std::array<uint8_t, 32>& digest);

}  // namespace host
