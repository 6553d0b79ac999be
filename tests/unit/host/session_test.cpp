// The session file's writer and parser, and a run recorded by the runner replayed by it.
#include "host/session/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>

#include "host/script/script.h"
#include "host/script/script_runner.h"
#include "host/script/verdict.h"
#include "host/session/session_data.h"
#include "host/session/session_recorder.h"
#include "runtime/keys.h"
#include "runtime/runerror.h"
#include "runtime/timing.h"

namespace {

// A session with awkward values in it: folders with a blank and a percent sign, a digest whose one
// nonzero byte is the last, table bytes ending in 0, a negative score, and two events with the
// same stamp. Events 0 to 6 are input and event 7 is the end; tests below rely on these positions.
host::Session Sample() {
  host::Session s;
  s.header.program = "1.0";
  s.header.heapLimit = 4096;
  s.header.mouseDriver = false;
  s.header.folders = {"/home/a b/mods/pack", "/home/a b/pack%", "/usr/share/trompelino"};
  s.header.mod = "/home/a b/pack%";
  s.header.files.push_back({"fases.txt", {}});
  s.header.files[0].sha256[31] = 0xAB;
  // The table's stamp equals that of the buttons event, {14286, 2}, so the session must keep a
  // table opened in the middle of the run and not just at its start.
  s.records = {.opened = true, .at = {14286, 2}, .error = 5, .readable = true, .bytes = {1, 2, 0}};
  using host::EventKind;
  s.events = {
      {.at = {0, 0}, .kind = EventKind::Key, .character = 32, .scan = 57},
      {.at = {14286, 0}, .kind = EventKind::Move, .x = 639, .y = 199},
      {.at = {14286, 2}, .kind = EventKind::Buttons, .buttons = 3},
      {.at = {28572, 0}, .kind = EventKind::Move, .x = 600, .y = 199},
      {.at = {42858, 0}, .kind = EventKind::Move, .x = 0, .y = 5},
      {.at = {42858, 0}, .kind = EventKind::Driver, .plugged = false},
      {.at = {43000, 7}, .kind = EventKind::Key, .character = 0, .scan = 30},
      {.at = {50000, 1}, .kind = EventKind::End, .reason = host::EndReason::Exit, .exitCode = 2},
  };
  s.hasOutcome = true;
  s.outcome = {.frames = 12, .scores = {80, -7}, .digest = {}};
  s.outcome.digest[0] = 0x5A;
  return s;
}

// Compares field by field, so that a failure names the field. Both sessions need at least one
// event, as the end's reason and exit code are read from the last one. The version and the
// cut-short mark are not compared. A failed ASSERT leaves this helper but not the test that called
// it.
void ExpectSame(const host::Session& a, const host::Session& b) {
  EXPECT_EQ(a.header.program, b.header.program);
  EXPECT_EQ(a.header.heapLimit, b.header.heapLimit);
  EXPECT_EQ(a.header.mouseDriver, b.header.mouseDriver);
  EXPECT_EQ(a.header.folders, b.header.folders);
  EXPECT_EQ(a.header.mod, b.header.mod);
  ASSERT_EQ(a.header.files.size(), b.header.files.size());
  for (size_t i = 0; i < a.header.files.size(); ++i) {
    EXPECT_EQ(a.header.files[i].name, b.header.files[i].name);
    EXPECT_EQ(a.header.files[i].sha256, b.header.files[i].sha256);
  }
  EXPECT_EQ(a.records, b.records);
  ASSERT_EQ(a.events.size(), b.events.size());
  for (size_t i = 0; i < a.events.size(); ++i) {
    const host::SessionEvent &x = a.events[i], &y = b.events[i];
    EXPECT_EQ(x.at, y.at) << i;
    EXPECT_EQ(x.kind, y.kind) << i;
    EXPECT_EQ(std::tie(x.character, x.scan, x.x, x.y, x.buttons, x.plugged),
              std::tie(y.character, y.scan, y.x, y.y, y.buttons, y.plugged))
        << i;
  }
  EXPECT_EQ(a.events.back().reason, b.events.back().reason);
  EXPECT_EQ(a.events.back().exitCode, b.events.back().exitCode);
  EXPECT_EQ(a.hasOutcome, b.hasOutcome);
  EXPECT_EQ(a.outcome, b.outcome);
}

// Goes through the text both ways: the session read back must equal the one written, and writing
// that one again must give the same text, byte for byte. The searches in between pin details a
// matching reader and writer could get wrong together, such as a blank written as %20 and a
// percent sign as %25.
TEST(Session, WrittenAndReadBack) {
  const host::Session written = Sample();
  const std::string text = host::SessionText(written);
  EXPECT_EQ(text.substr(0, 21), "trompelino-session 2\n");
  EXPECT_NE(text.find("\nfolder /home/a%20b/pack%25\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nmod /home/a%20b/pack%25\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ne "), std::string::npos) << text;
  EXPECT_NE(text.find("\n50000+1 end exit 2\noutcome 12 80,-7 5a00"), std::string::npos) << text;
  host::Session read;
  host::SessionError error;
  ASSERT_TRUE(host::ParseSession(text, read, error)) << error.line << ": " << error.message;
  ExpectSame(read, written);
  EXPECT_EQ(host::SessionText(read), text);

  // A line of events is ended whenever the writer is flushed, and each goes on from the last.
  host::SessionWriter writer;
  // The writer carries the last event's values from one line to the next, so the events must be
  // added in order to one and the same writer. Here each input event ends up on a line of its own,
  // whereas SessionText puts them all on one.
  std::string flushed = host::SessionWriter::Header(written.header);
  for (const host::SessionEvent& e : written.events) {
    if (e.kind == host::EventKind::End) {
      writer.End(e, written.outcome, flushed);
    } else {
      writer.Add(e, flushed);
      writer.Flush(flushed);
    }
  }
  // `read` still holds the eight events parsed above; finding eight again and not sixteen shows
  // that parsing replaces what was there.
  ASSERT_TRUE(host::ParseSession(flushed, read, error)) << error.line << ": " << error.message;
  EXPECT_EQ(read.events.size(), written.events.size());
  EXPECT_EQ(read.events[4].x, 0);
  EXPECT_EQ(read.events[6].at, (host::Stamp{43000, 7}));
}

// An hour of play with the pointer moving at every frame, and a key now and then, in under a
// megabyte: about two bytes a move.
TEST(Session, AnHourOfMovesIsSmall) {
  host::Session s;
  s.header.program = "1.0";
  uint64_t us = 0;
  // 70 frames a second for 3600 seconds are 252,000 moves, with x swinging between 220 and 419 and
  // a key at every 500th frame, 504 in all.
  for (int frame = 0; frame < 70 * 3600; ++frame) {
    us += 14286;
    const auto x = static_cast<int16_t>(320 + (frame * 7) % 200 - 100);
    s.events.push_back({.at = {us, 1}, .kind = host::EventKind::Move, .x = x, .y = 100});
    if (frame % 500 == 0) s.events.push_back({.at = {us, 2}, .kind = host::EventKind::Key});
  }
  s.events.push_back({.at = {us, 3}, .kind = host::EventKind::End});
  const std::string text = host::SessionText(s);
  // At two bytes a move 252,000 moves take 504,000 bytes, and base64 turns 3 bytes into 4, which
  // makes 672,000. The limit leaves some room for the keys and the line ends, but none for a third
  // byte a move, which would need about a million.
  EXPECT_LT(text.size(), 750'000u);
}

const char* const kHeader =
    "trompelino-session 1\n"
    "program 1.0\n"
    "heap 524288\n"
    "mouse-driver plugged\n"
    "file a.pal 00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n"
    "file b.dib ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100\n"
    "records 0a0b\n";

// Version 1 files are read as they were written: the table at the start, one line an event.
TEST(Session, Version1IsStillRead) {
  host::Session read;
  host::SessionError error;
  ASSERT_TRUE(host::ParseSession(std::string(kHeader) + "0 key 32 57\n14286+2 move 10 20\n" +
                                     "14286+2 buttons 3\n20000 mouse-driver unplugged\n" +
                                     "20001 end exit 4\n",
                                 read, error))
      << error.line << ": " << error.message;
  EXPECT_EQ(read.version, 1);
  // Version 1 has no time for the table, so it counts as opened at the zero stamp. The hex 0a0b
  // gives the bytes 10 and 11.
  EXPECT_EQ(read.records,
            (host::RecordsStart{
                .opened = true, .at = {}, .error = 0, .readable = true, .bytes = {10, 11}}));
  ASSERT_EQ(read.events.size(), 5u);
  EXPECT_EQ(read.events[1].at, (host::Stamp{14286, 2}));
  EXPECT_EQ(read.events[1].y, 20);
  EXPECT_FALSE(read.events[3].plugged);
  EXPECT_EQ(read.events[4].exitCode, 4);
  EXPECT_FALSE(read.hasOutcome);
  // An empty table was written as nothing at all; no table, as none.
  std::string empty = kHeader;
  // Twelve characters, the whole of `records 0a0b`, give way to the word and its blank, an empty
  // table. The next replacement turns those eight into `records none`, which is read as error 2
  // instead of as an empty table.
  empty.replace(empty.find("records 0a0b"), 12, "records ");
  ASSERT_TRUE(host::ParseSession(empty + "5 end closed\n", read, error)) << error.message;
  EXPECT_TRUE(read.records.readable);
  EXPECT_TRUE(read.records.bytes.empty());
  empty.replace(empty.find("records "), 8, "records none");
  ASSERT_TRUE(host::ParseSession(empty + "5 end closed\n", read, error)) << error.message;
  EXPECT_EQ(read.records.error, 2);
}

// A program killed or crashed leaves its events without an end: the session is what was written
// (a line cut in the middle left out), ended at its last event, and written out again as it is.
TEST(Session, ASessionCutShortIsReadAsFarAsItWasWritten) {
  const std::string h = kHeader;
  const std::string text2 = host::SessionText(Sample());
  // Keeps the header and the first `e` line with its line feed: the inner find gets to the start
  // of that line, the outer one to its end. The line holds all the events but the end, which has a
  // line of its own.
  const std::string events2 = text2.substr(0, text2.find("\n", text2.find("\ne ") + 1) + 1);
  // In the third case `9+1 key 1` could be the start of a longer number, so without its line feed
  // it is dropped and the session ends at 7, the last whole event. For the sample the made end is
  // at 43000, the time of its last key, and not at 50000, where the lost end was.
  const struct {
    std::string text;
    size_t events;  // before the end made for it
    uint64_t endUs;
  } cases[] = {
      {h, 0, 0},
      {h + "7 key 32 57\n9+1 key 13 28\n", 2, 9},
      {h + "7 key 32 57\n9+1 key 1", 1, 7},
      {events2, Sample().events.size() - 1, Sample().events[Sample().events.size() - 2].at.us},
      {events2 + "e AAA", Sample().events.size() - 1,
       Sample().events[Sample().events.size() - 2].at.us},
  };
  for (const auto& c : cases) {
    host::Session session;
    host::SessionError error;
    ASSERT_TRUE(host::ParseSession(c.text, session, error)) << c.text << error.message;
    EXPECT_TRUE(session.cutShort);
    // One more than was written, for the end that the parser adds. Even a header alone gives a
    // session, with that end at time 0.
    ASSERT_EQ(session.events.size(), c.events + 1) << c.text;
    EXPECT_EQ(session.events.back().reason, host::EndReason::CutShort);
    EXPECT_EQ(session.events.back().at.us, c.endUs) << c.text;
    // A cut session must stay one when saved: the made end may not come back as a real one, and a
    // second round must not change the text again.
    const std::string again = host::SessionText(session);
    host::Session reread;
    ASSERT_TRUE(host::ParseSession(again, reread, error)) << again << error.message;
    EXPECT_TRUE(reread.cutShort);
    EXPECT_EQ(host::SessionText(reread), again);
  }
}

TEST(Session, DamagedFilesAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    int line;
    const char* message;  // a part of it
  };
  const std::string h = kHeader;
  const std::string text2 = host::SessionText(Sample());
  // The sample's text is taken apart to build damaged files from. `head2` is the header up to the
  // first `e` line, and `events2` that line's number, the line feeds before it plus one. `rest2`
  // has three lines, the events, the end and the outcome, so a fault in the outcome is on `events2
  // + 2` and anything after it on `events2 + 3`.
  const std::string head2 = text2.substr(0, text2.find("\ne ") + 1);
  const int events2 = static_cast<int>(std::count(head2.begin(), head2.end(), '\n')) + 1;
  const std::string end2 = "50000+1 end exit 2\n";
  const std::string outcome2 = text2.substr(text2.find("outcome"));
  const std::string rest2 = text2.substr(head2.size());
  // A last line without its line feed is forgiven among the events but not in the header, where
  // `file a` is refused. A stamp has one spelling, so `07` and `0+0` fail, which is what lets a
  // session be written out again unchanged. Times may repeat but not go back, and with equal times
  // the number after the plus may not fall: `9+1` after `9+2` is out of order. Unlike a script, a
  // session does not take a carriage return at the end of a line.
  const Case cases[] = {
      {"", 1, "no end"},
      {"trompelino-session 9\n", 1, "version 9"},
      {"a text file\n", 1, "not a session"},
      {"trompelino-session 1\nheap 5\n", 2, "program"},
      {"trompelino-session 1\nprogram 1.0\nheap -1\n", 3, "heap"},
      {"trompelino-session 1\nprogram 1.0\nheap 5\nmouse-driver maybe\n", 4, "mouse-driver"},
      {"trompelino-session 1\nprogram 1.0\nheap 5\nmouse-driver plugged\nfile a 00\n", 5, "file"},
      {"trompelino-session 1\nprogram 1.0\nheap 5\nmouse-driver plugged\nrecords 0g\n", 5, "hex"},
      {h + "5+1001 key 32 57\n", 8, "no run passes more than 1000"},
      {"trompelino-session 1\nprogram 1.0\nheap 5\nmouse-driver plugged\nfile a", 5, "line feed"},
      {h + "0 key 32 256\n", 8, "0 to 255"},
      {h + "0 key 32\n", 8, "not an event"},
      {h + "0 jump 1\n", 8, "not an event"},
      {h + "x key 32 57\n", 8, "machine time"},
      {h + "0+0 key 32 57\n", 8, "machine time"},
      {h + "07 key 32 57\n", 8, "machine time"},
      {h + "5 move 1 1\n5  buttons 1\n", 9, "not an event"},
      {h + "5 buttons 4\n", 8, "0 to 3"},
      {h + "5 move -638 148\n", 8, "0 to 32767"},
      {h + "5 mouse-driver off\n", 8, "not an event"},
      {h + "5 end sleeping\n", 8, "closed"},
      {h + "9 key 32 57\n8 key 32 57\n", 9, "time goes back"},
      {h + "9+2 key 32 57\n9+1 key 32 57\n", 9, "out of order"},
      {h + "9 key 32 57\nheap 5\n", 9, "machine time"},
      {h + "9 end closed\n10 key 32 57\n", 9, "after the end"},
      {h + "9 key 32 57\r\n9 end closed\n", 8, "a key is"},
      {"trompelino-session 2\nprogram 1.0\nheap 5\nmouse-driver plugged\nfolder \n", 5, "folder"},
      {"trompelino-session 2\nprogram 1.0\nheap 5\nmouse-driver plugged\nfolder a%2\n", 5,
       "folder"},
      {"trompelino-session 2\nprogram 1.0\nheap 5\nmouse-driver plugged\nmod a\nmod b\n", 6,
       "second mod"},
      {head2 + "e AAA\n" + end2 + outcome2, events2, "base64"},
      {head2 + "e AB==\n" + end2 + outcome2, events2, "base64"},
      // A key cut short, a move off the scale, a step of time of nothing, an unknown kind.
      {head2 + "e Aw==\n" + end2 + outcome2, events2, "a key is"},
      {head2 + "e AAE=\n" + end2 + outcome2, events2, "raw position"},
      {head2 + "e GAAA\n" + end2 + outcome2, events2, "step of time"},
      {head2 + "e Bw==\n" + end2 + outcome2, events2, "not an event"},
      {head2 + "e BQA=\ne BQA=\n" + end2 + outcome2, events2 + 1, "twice"},
      {head2 + "9 key 32 57\n", events2, "expected `e` or the end"},
      {head2 + rest2.substr(0, rest2.find("outcome")), events2 + 2, "no outcome"},
      {head2 + rest2 + "e AA==\n", events2 + 3, "after the end"},
      {head2 + rest2.substr(0, rest2.find("outcome")) + "outcome 1 - 00\n", events2 + 2,
       "outcome FRAMES"},
      {head2 + rest2.substr(0, rest2.find("outcome")) + "outcome 1 3,,4 " + std::string(64, '0') +
           "\n",
       events2 + 2, "outcome FRAMES"},
      {head2 + "e " + rest2.substr(2, rest2.find('\n') - 2) + "\n0 end closed\n" + outcome2,
       events2 + 1, "time goes back"},
  };
  for (const Case& c : cases) {
    host::Session session;
    // Puts an event in beforehand, so that the check for emptiness below shows the parser clearing
    // the session and not merely leaving it alone.
    session.events.resize(1);
    host::SessionError error;
    EXPECT_FALSE(host::ParseSession(c.text, session, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << error.message;
    EXPECT_TRUE(session.events.empty()) << "a damaged session is never used halfway";
  }
}

// Keys read at their own times, the mouse's position at the end: the exit code tells the run.
void Program() {
  pc::Regs r;
  // Function 0 of the mouse driver resets it; function 3, called after the loop, returns the
  // buttons in bx and the pointer's x in cx.
  r.ax = 0;
  pc::MouseInterrupt(r);
  uint16_t code = 0;
  while (true) {
    const uint8_t key = ReadKey();
    if (key == 27) break;
    // Mixes in the key, its place in the order and the time it was read, so a changed, swapped or
    // late key normally gives another code. Esc leaves the loop before this and is not mixed in.
    // The remainder here and the one at the end keep the exit code below 250, within a byte.
    code = static_cast<uint16_t>((code * 31u + key + pc::Clock() / 1000) % 200);
  }
  r.ax = 3;
  pc::MouseInterrupt(r);
  EndProgram((code + r.cx + r.bx) % 250);
}

class Recorded : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "session-test-XXXXXX").string();
    // mkdtemp writes the folder's final name over the X's in the string itself, which is why it
    // gets the string's own buffer and why `pattern` is the path afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    here_ = std::filesystem::current_path();
    // The tests use bare names such as `run.rec` and pass "." as the folder to look in, so the
    // whole process moves here. TearDown moves back before it deletes the folder, so that the
    // process is not left in one that is gone.
    std::filesystem::current_path(dir_);
    std::ofstream("fases.txt") << "some data";
    // Not a file the game reads: no session digests it.
    std::ofstream("notes.txt") << "a player's notes";
  }
  void TearDown() override {
    std::filesystem::current_path(here_);
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_, here_;
};

// What a call of the runner gave its caller, its status and its two streams. It is not the outcome
// stored in a session, with frames, scores and a digest.
struct Outcome {
  int status;
  std::string out, err;
};

// Parses the script and runs the program under it. For a replay the script is empty, since the
// input then comes from the session in the options. The parse is checked with EXPECT because an
// ASSERT cannot be used in a function that returns a value.
Outcome RunWith(const std::string& script, const host::RunOptions& options,
                void (*program)() = Program) {
  std::vector<host::Command> commands;
  host::ScriptError error;
  EXPECT_TRUE(host::ParseScript(script, commands, error)) << error.message;
  std::ostringstream out, err;
  const int status = host::RunScript(commands, "t", options, program, out, err);
  return {status, out.str(), err.str()};
}

// A file that cannot be opened reads as an empty string, which ParseSession then refuses, so a
// missing recording shows up as a failed parse.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Recorded, TheReplayIsTheSameRun) {
  host::RunOptions record;
  record.recordFile = "run.rec";
  const Outcome recorded = RunWith(
      "wait 7\nkey a\nmove 100 50\nwait 13\nkey b\nclick 3 4\nwait 1\nkey esc\nuntil exit\n",
      record);
  ASSERT_EQ(recorded.status, host::kScriptDone) << recorded.err;

  host::Session session;
  host::SessionError error;
  const std::string text = Read("run.rec");
  ASSERT_TRUE(host::ParseSession(text, session, error)) << error.line << ": " << error.message;
  // Both files lie in the folder, but the header lists one: notes.txt is left out.
  ASSERT_EQ(session.header.files.size(), 1u);
  EXPECT_EQ(session.header.files[0].name, "fases.txt");
  EXPECT_TRUE(host::DifferingFiles(session.header, {"."}).empty());
  EXPECT_EQ(session.events.back().kind, host::EventKind::End);

  host::RunOptions replay;
  replay.replay = &session;
  const Outcome replayed = RunWith("", replay);
  EXPECT_EQ(replayed.status, host::kScriptDone) << replayed.err;
  EXPECT_EQ(replayed.out, recorded.out);

  // Another key at the same time: the program ends otherwise, and the replay says so.
  ASSERT_EQ(session.events[0].kind, host::EventKind::Key);
  // With the read times unchanged, `c` in place of `a` adds 2 to the first code. The next key
  // multiplies that by 31, so the codes are 62 apart modulo 200 and cannot be equal, nor can the
  // exit codes made from them modulo 250.
  session.events[0].character = 'c';
  const Outcome other = RunWith("", replay);
  EXPECT_EQ(other.status, host::kReplayDiffers) << other.out << recorded.out;
  EXPECT_NE(other.err.find("became another game"), std::string::npos) << other.err;

  // The session keeps the digest taken when it was recorded, so changing the file on disk is
  // enough to have it named.
  std::ofstream("fases.txt") << "other data";
  EXPECT_EQ(host::DifferingFiles(session.header, {"."}), std::vector<std::string>{"fases.txt"});
}

// A program with a fault of its own: the key f.
void FaultingProgram() {
  while (ReadKey() != 'f') {
  }
  // The program ends by an exception here and does not get to EndProgram. The runner reports that
  // as a failed script when recording, and the session's end gets the reason Fault.
  throw pc::Fault{"the key f"};
}

// A replay that faults where its session faulted went as recorded; a fault anywhere else, or
// none, is another game.
TEST_F(Recorded, AFaultReplayedWhereItWasRecordedIsTheSameRun) {
  host::RunOptions record;
  record.recordFile = "run.rec";
  const Outcome recorded =
      RunWith("wait 7\nkey a\nwait 13\nkey f\nwait 5\n", record, FaultingProgram);
  ASSERT_EQ(recorded.status, host::kScriptFailed) << recorded.err;
  host::Session session;
  host::SessionError error;
  ASSERT_TRUE(host::ParseSession(Read("run.rec"), session, error)) << error.message;
  ASSERT_EQ(session.events.back().reason, host::EndReason::Fault);

  host::RunOptions replay;
  replay.replay = &session;
  const Outcome same = RunWith("", replay, FaultingProgram);
  EXPECT_EQ(same.status, host::kScriptDone) << same.err;
  EXPECT_NE(same.err.find("where it faulted when it was recorded"), std::string::npos) << same.err;
  // Faithful or not, a fault earns no verified score.
  std::ostringstream verdict;
  EXPECT_EQ(host::VerifySession("run.rec", {"."}, 0, FaultingProgram, verdict), host::kNotVerified);
  EXPECT_NE(verdict.str().find("the program faulted"), std::string::npos) << verdict.str();

  // Each case below changes one thing in the session, so a clean copy is kept to start from.
  const host::Session recordedSession = session;
  struct Case {
    const char* what;
    void (*change)(host::Session&);
  };
  // The events are the key a, the key f and the end. Moving the end 1000 later makes the replayed
  // fault come too early; turning f into g leaves the program waiting for a key that does not
  // come; and an end marked Exit does not match a fault.
  const Case cases[] = {
      {"a fault earlier than recorded", [](host::Session& s) { s.events.back().at.us += 1000; }},
      {"no fault", [](host::Session& s) { s.events[1].character = 'g'; }},
      {"a fault where the program exited",
       [](host::Session& s) { s.events.back().reason = host::EndReason::Exit; }},
  };
  for (const Case& c : cases) {
    // The copy goes back into the same object because `replay` holds a pointer to it.
    session = recordedSession;
    c.change(session);
    const Outcome other = RunWith("", replay, FaultingProgram);
    EXPECT_EQ(other.status, host::kReplayDiffers) << c.what << ": " << other.err;
    EXPECT_NE(other.err.find("another game"), std::string::npos) << c.what << ": " << other.err;
  }
}

// Several moves at one idle point are kept as the last: the driver's handler does the same for
// each, so the replay is the same run.
TEST_F(Recorded, MovesAtOneIdlePointAreKeptAsTheLast) {
  host::RunOptions record;
  record.recordFile = "run.rec";
  const Outcome recorded = RunWith(
      "move 1 1\nmove 2 3\nwait 5\nmove 7 8\nkey a\nmove 9 9\nkey esc\nuntil exit\n", record);
  ASSERT_EQ(recorded.status, host::kScriptDone) << recorded.err;
  host::Session session;
  host::SessionError error;
  ASSERT_TRUE(host::ParseSession(Read("run.rec"), session, error)) << error.message;
  std::vector<std::pair<int, int>> moves;
  for (const host::SessionEvent& e : session.events) {
    if (e.kind == host::EventKind::Move) moves.emplace_back(e.x, e.y);
  }
  // The recorded x is the raw one, twice that of the script: `move 2 3` becomes {4, 3}. `move 1 1`
  // is missing because no time passes between it and the next move. The last two moves have a key
  // between them and are both kept.
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{4, 3}, {14, 8}, {18, 9}}));
  host::RunOptions replay;
  replay.replay = &session;
  const Outcome replayed = RunWith("", replay);
  EXPECT_EQ(replayed.status, host::kScriptDone) << replayed.err;
  EXPECT_EQ(replayed.out, recorded.out);
}

size_t Threads() {
  // On Linux /proc/self/task has one folder for each thread of the process, so the number of
  // entries is the number of threads.
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                           std::filesystem::directory_iterator()));
}

// The recorder's writing thread starts with the first thing to write.
TEST_F(Recorded, TheWriterStartsWithTheFirstEvent) {
  // Counts are compared with this one and not with 1, as the test process may have threads of its
  // own.
  const size_t before = Threads();
  host::SessionHeader header;
  header.program = "1.0";
  host::SessionRecorder recorder("run.rec", header);
  EXPECT_EQ(Threads(), before);
  recorder.Add(host::SessionEvent{.at = {5, 0}, .kind = host::EventKind::Key});
  EXPECT_EQ(Threads(), before + 1);
  // By the time Finish returns the thread is gone and the file is complete, so it can be read at
  // once. The two events are the key and the end that Finish adds.
  EXPECT_TRUE(recorder.Finish({9, 0}, host::EndReason::Closed));
  EXPECT_EQ(Threads(), before);
  host::Session session;
  host::SessionError error;
  ASSERT_TRUE(host::ParseSession(Read("run.rec"), session, error)) << error.message;
  EXPECT_EQ(session.events.size(), 2u);
}

// The program is passed as a plain function without arguments, so it hands its count to the test
// through this variable.
size_t threadsInTheRun = 0;
void ThreadCountingProgram() {
  while (ReadKey() != 27) {
  }
  // Counted when the esc has been read: by then there were events to record, and a recorder that
  // starts a thread with its first event would have done so.
  threadsInTheRun = Threads();
  EndProgram(0);
}

// A host that writes the lines itself keeps the run to its one thread; what it has written is a
// session cut short at every moment.
TEST_F(Recorded, AHostThatWritesKeepsTheRunToOneThread) {
  const size_t before = Threads();
  host::RunOptions record;
  record.recordFile = "run.rec";
  const Outcome recorded =
      RunWith("key a\nwait 5\nkey esc\nuntil exit\n", record, ThreadCountingProgram);
  ASSERT_EQ(recorded.status, host::kScriptDone) << recorded.err;
  EXPECT_EQ(threadsInTheRun, before) << "the runner's recorder started a thread";

  host::SessionHeader header;
  header.program = "1.0";
  host::SessionRecorder recorder("own.rec", header, host::SessionRecorder::Writing::ByHost);
  recorder.Add(host::SessionEvent{.at = {5, 0}, .kind = host::EventKind::Key});
  EXPECT_EQ(Threads(), before);
  // Without a thread an added event waits in memory until the host makes this call. The file then
  // holds the key but no end, so it reads as cut short, with the key and a made end. After Finish
  // there are two events again, but the end is the real one, and the cut-short mark is what tells
  // the two apart.
  recorder.WriteWaiting();
  host::Session session;
  host::SessionError error;
  ASSERT_TRUE(host::ParseSession(Read("own.rec"), session, error)) << error.message;
  EXPECT_TRUE(session.cutShort);
  EXPECT_EQ(session.events.size(), 2u);
  EXPECT_TRUE(recorder.Finish({9, 0}, host::EndReason::Closed));
  ASSERT_TRUE(host::ParseSession(Read("own.rec"), session, error)) << error.message;
  EXPECT_FALSE(session.cutShort);
  EXPECT_EQ(session.events.size(), 2u);
}

// A host without threads writes the lines itself, and can have the session so far at any idle
// point: both files read back as the run was, the same as the thread's.
TEST_F(Recorded, AHostWritesTheLinesItselfAndHasTheSessionSoFar) {
  const size_t threads = Threads();
  host::Session sample = Sample();
  // A copy, as the event is removed from the list on the next line. The end is given to Finish and
  // not to Add.
  const host::SessionEvent end = sample.events.back();
  sample.events.pop_back();
  // Makes the same calls on either recorder, so that a difference between the files can come only
  // from who writes them. The snapshot is taken for the recorder that gets a string to put it in.
  const auto record = [&](host::SessionRecorder& recorder, std::string* soFar) {
    for (size_t i = 0; i < sample.events.size(); ++i) {
      recorder.Add(sample.events[i]);
      // The table is first opened after the buttons' idle point.
      if (i == 2) recorder.Add(sample.records);
      // Event 3 is at 28572 and event 4 at 42858, so a snapshot at 30000 falls between them and
      // its end keeps the times in order.
      if (soFar != nullptr && i == 3) {
        recorder.WriteWaiting();
        *soFar = recorder.Snapshot({30000, 1}, sample.outcome);
      }
    }
    // The outcome is given as a function and not as a value; the finished file is later expected
    // to hold what it returns.
    recorder.OutcomeFrom([&](bool) { return sample.outcome; });
    return recorder.Finish(end.at, end.reason, end.exitCode);
  };
  std::string soFar;
  {
    host::SessionRecorder byHost("host.rec", sample.header, host::SessionRecorder::Writing::ByHost);
    ASSERT_TRUE(record(byHost, &soFar));
    // Checked while the recorder still exists but after Finish, so it shows that no thread is left
    // behind. The braces end this recorder before the next one begins.
    EXPECT_EQ(Threads(), threads);
  }
  {
    host::SessionRecorder onThread("thread.rec", sample.header);
    ASSERT_TRUE(record(onThread, nullptr));
  }
  host::Session expected = sample;
  expected.events.push_back(end);
  for (const char* file : {"host.rec", "thread.rec"}) {
    host::Session read;
    host::SessionError error;
    ASSERT_TRUE(host::ParseSession(Read(file), read, error)) << file << ':' << error.message;
    ExpectSame(read, expected);
  }
  host::Session cut;
  host::SessionError error;
  ASSERT_TRUE(host::ParseSession(soFar, cut, error)) << error.line << ": " << error.message;
  // Unlike a file read between two writes, a snapshot is a whole session, with an end and an
  // outcome. It has the four events added so far and an end at the stamp passed in, with the
  // reason Closed, although the run itself went on and exited later.
  EXPECT_FALSE(cut.cutShort);
  ASSERT_EQ(cut.events.size(), 5u);
  EXPECT_EQ(cut.events.back().at, (host::Stamp{30000, 1}));
  EXPECT_EQ(cut.events.back().reason, host::EndReason::Closed);
  EXPECT_EQ(cut.records, sample.records);
  EXPECT_EQ(cut.outcome, sample.outcome);
}

}  // namespace
