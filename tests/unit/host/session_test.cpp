// The session file's writer and parser, and a run recorded by the runner replayed by it.
#include "platform/host/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/host/script.h"
#include "platform/host/script_runner.h"
#include "platform/host/session_data.h"
#include "platform/keys.h"
#include "platform/runerror.h"
#include "platform/timing.h"

namespace {

const char* const kHeader =
    "trompelino-session 1\n"
    "program 1.0\n"
    "heap 524288\n"
    "mouse-driver plugged\n"
    "file a.pal 00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n"
    "file b.dib ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100\n"
    "records 0a0b\n";

TEST(Session, WrittenAndReadBack) {
  host::Session written;
  written.header.program = "1.0";
  written.header.heapLimit = 4096;
  written.header.mouseDriver = false;
  written.header.files.push_back({"fases.txt", {}});
  written.header.files[0].sha256[31] = 0xAB;
  written.header.hasRecords = false;
  using host::EventKind;
  written.events = {
      {.at = {0, 0}, .kind = EventKind::Key, .character = 32, .scan = 57},
      {.at = {14286, 0}, .kind = EventKind::Move, .x = 639, .y = 199},
      {.at = {14286, 2}, .kind = EventKind::Buttons, .buttons = 3},
      {.at = {15000, 0}, .kind = EventKind::Driver, .plugged = false},
      {.at = {15000, 0}, .kind = EventKind::Key, .character = 0, .scan = 30},
      {.at = {16000, 1}, .kind = EventKind::End, .reason = host::EndReason::Exit, .exitCode = 2},
  };
  std::string text = host::SessionHeaderText(written.header);
  for (const host::SessionEvent& e : written.events) text += host::SessionEventLine(e);
  EXPECT_NE(text.find("\n14286+2 buttons 3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nrecords none\n"), std::string::npos) << text;

  host::Session read;
  host::SessionError error;
  ASSERT_TRUE(host::ParseSession(text, read, error)) << error.line << ": " << error.message;
  EXPECT_EQ(read.header.program, "1.0");
  EXPECT_EQ(read.header.heapLimit, 4096u);
  EXPECT_FALSE(read.header.mouseDriver);
  ASSERT_EQ(read.header.files.size(), 1u);
  EXPECT_EQ(read.header.files[0].sha256, written.header.files[0].sha256);
  EXPECT_FALSE(read.header.hasRecords);
  ASSERT_EQ(read.events.size(), written.events.size());
  for (size_t i = 0; i < read.events.size(); ++i) {
    EXPECT_EQ(host::SessionEventLine(read.events[i]), host::SessionEventLine(written.events[i]));
  }
  EXPECT_EQ(read.events[5].exitCode, 2);

  ASSERT_TRUE(host::ParseSession(std::string(kHeader) + "5 end closed\n", read, error));
  EXPECT_EQ(read.header.records, (std::vector<uint8_t>{10, 11}));
}

TEST(Session, DamagedFilesAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    int line;
    const char* message;  // a part of it
  };
  const std::string h = kHeader;
  const Case cases[] = {
      {"", 1, "no end"},
      {"trompelino-session 2\n", 1, "version 2"},
      {"a text file\n", 1, "not a session"},
      {"trompelino-session 1\nheap 5\n", 2, "program"},
      {"trompelino-session 1\nprogram 1.0\nheap -1\n", 3, "heap"},
      {"trompelino-session 1\nprogram 1.0\nheap 5\nmouse-driver maybe\n", 4, "mouse-driver"},
      {"trompelino-session 1\nprogram 1.0\nheap 5\nmouse-driver plugged\nfile a 00\n", 5, "file"},
      {"trompelino-session 1\nprogram 1.0\nheap 5\nmouse-driver plugged\nrecords 0g\n", 5, "hex"},
      {h + "0 key 32 57", 8, "line feed"},
      {h + "0 key 32 57\n", 9, "no end"},
      {h + "0 key 32 256\n", 8, "0 to 255"},
      {h + "0 key 32\n", 8, "not an event"},
      {h + "0 jump 1\n", 8, "not an event"},
      {h + "x key 32 57\n", 8, "machine time"},
      {h + "0+0 key 32 57\n", 8, "machine time"},
      {h + "07 key 32 57\n", 8, "machine time"},
      {h + "5 move 1 1\n5  buttons 1\n", 9, "not an event"},
      {h + "5 buttons 4\n", 8, "0 to 3"},
      {h + "5 mouse-driver off\n", 8, "not an event"},
      {h + "5 end sleeping\n", 8, "closed"},
      {h + "9 key 32 57\n8 key 32 57\n", 9, "time goes back"},
      {h + "9+2 key 32 57\n9+1 key 32 57\n", 9, "out of order"},
      {h + "9 key 32 57\nheap 5\n", 9, "machine time"},
      {h + "9 end closed\n10 key 32 57\n", 9, "after the end"},
      {h + "9 key 32 57\r\n9 end closed\n", 8, "a key is"},
  };
  for (const Case& c : cases) {
    host::Session session;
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
  r.ax = 0;
  pc::MouseInterrupt(r);
  uint16_t code = 0;
  while (true) {
    const uint8_t key = ReadKey();
    if (key == 27) break;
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
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    here_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::ofstream("data.txt") << "some data";
  }
  void TearDown() override {
    std::filesystem::current_path(here_);
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_, here_;
};

struct Outcome {
  int status;
  std::string out, err;
};

Outcome RunWith(const std::string& script, const host::RunOptions& options) {
  std::vector<host::Command> commands;
  host::ScriptError error;
  EXPECT_TRUE(host::ParseScript(script, commands, error)) << error.message;
  std::ostringstream out, err;
  const int status = host::RunScript(commands, "t", options, Program, out, err);
  return {status, out.str(), err.str()};
}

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
  ASSERT_EQ(session.header.files.size(), 1u);
  EXPECT_EQ(session.header.files[0].name, "data.txt");
  EXPECT_TRUE(host::DifferingFiles(session.header, {"."}).empty());
  EXPECT_EQ(session.events.back().kind, host::EventKind::End);

  host::RunOptions replay;
  replay.replay = &session;
  const Outcome replayed = RunWith("", replay);
  EXPECT_EQ(replayed.status, host::kScriptDone) << replayed.err;
  EXPECT_EQ(replayed.out, recorded.out);

  // Another key at the same time: the program ends otherwise, and the replay says so.
  ASSERT_EQ(session.events[0].kind, host::EventKind::Key);
  session.events[0].character = 'c';
  const Outcome other = RunWith("", replay);
  EXPECT_EQ(other.status, host::kScriptFailed) << other.out << recorded.out;
  EXPECT_NE(other.err.find("not as when it was recorded"), std::string::npos) << other.err;

  std::ofstream("data.txt") << "other data";
  EXPECT_EQ(host::DifferingFiles(session.header, {"."}), std::vector<std::string>{"data.txt"});
}

}  // namespace
