// The runner against a small program of its own: a notice, a key, graphics mode, a wait and a
// key test loop, ended by the key read after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/script/script.h"
#include "host/script/script_runner.h"
#include "pc/machine.h"
#include "runtime/console.h"
#include "runtime/keys.h"
#include "runtime/runerror.h"
#include "runtime/timing.h"
#include "runtime/trace.h"

namespace {

// Stops at each kind of idle point in turn: a key read, a delay and a loop that only tests for a
// key. Escape (27) ends it with status 0 and another key with 3, so a script can tell from the
// exit status which key arrived.
void Program() {
  if (TraceEnabled()) TraceLine("start");
  ClearScreen();
  // A2 is the ó of the DOS character set; standard output gets it as UTF-8, the console file as
  // this byte.
  WriteLine("Versi\xA2n 1.0");
  ReadKey();
  pc::Regs r;
  r.ax = 0x13;
  pc::VideoInterrupt(r);
  Delay(3000);
  while (!KeyPressed()) {
  }
  EndProgram(ReadKey() == 27 ? 0 : 3);
}

// What one run leaves behind: the runner's status, not the program's exit code, and the text of
// both streams.
struct Outcome {
  int status;
  std::string out, err;
};

Outcome RunText(const std::string& script, host::RunOptions options = {}) {
  std::vector<host::Command> commands;
  host::ScriptError error;
  // A script that does not parse fails the test here, but the run still goes ahead, since a
  // function that returns a value cannot use ASSERT.
  EXPECT_TRUE(host::ParseScript(script, commands, error)) << error.message;
  std::ostringstream out, err;
  // The name given here is what messages start with, as in "t.script:1:".
  const int status = host::RunScript(commands, "t.script", options, Program, out, err);
  return {status, out.str(), err.str()};
}

TEST(Runner, FollowsTheProgramOnMachineTime) {
  struct Case {
    const char* script;
    int status;
    const char* out;
    const char* err;  // a part of standard error
  };
  // In the first row the space is read at 1 ms and Delay(3000) ends at 3001, where Escape is
  // already waiting, so the exit comes at 3001 too. In the row that exits with 3, "mark after"
  // still says 4001 despite the wait of 5000, and the last until fails because the final screen is
  // graphics.
  const Case cases[] = {
      // The key read looks every 1 ms; a wait of the program is one jump.
      {"until text \"Versión\"\nkey space\nuntil mode graphics\nmark g\nwait 3000\nmark w\n"
       "key esc\nuntil exit 0\nmark end\n",
       0, "Versión 1.0\ng 1\nw 3001\nexit 0\nend 3001\n", ""},
      // The script ends first: the program is stopped.
      {"wait 10\n", 0, "Versión 1.0\nstopped 10\n", ""},
      {"expect mode graphics\n", 1, "Versión 1.0\n", "t.script:1: expect mode graphics"},
      {"wait 2\nuntil mode graphics within 5\n", 1, "Versión 1.0\n",
       "t.script:2: until mode graphics within 5: did not hold within 5 ms"},
      // After the end time no longer passes, and checks see the final state.
      {"key a\nwait 4000\nkey x\nuntil exit 3\nwait 5000\nexpect mode graphics\nmark after\n"
       "until mode text\n",
       1, "Versión 1.0\nexit 3\nafter 4001\n", "t.script:8: until mode text"},
      {"until exit\n", 1, "Versión 1.0\n", "t.script:1: until exit: did not hold within 60000"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunText(c.script);
    EXPECT_EQ(run.status, c.status) << c.script << run.err;
    EXPECT_EQ(run.out, c.out) << c.script;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.script << run.err;
  }
}

TEST(Runner, TimeLimitStopsARunThatNeverEnds) {
  host::RunOptions options;
  // The wait of 1000 ms is longer than the limit, and with no key sent the program sits in its
  // first ReadKey, so only the limit can end the run.
  options.timeLimitMs = 100;
  const Outcome run = RunText("wait 1000\n", options);
  EXPECT_EQ(run.status, host::kScriptFailed);
  EXPECT_EQ(run.out, "Versión 1.0\ntime limit 100\n");
  EXPECT_NE(run.err.find("line 1"), std::string::npos) << run.err;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Runner, ConsoleFileKeepsTheBytesAsWrittenAndTraceFileTheLines) {
  host::RunOptions options;
  options.consoleFile = testing::TempDir() + "runner_console.txt";
  options.traceFile = testing::TempDir() + "runner_trace.txt";
  EXPECT_EQ(RunText("wait 1\n", options).status, host::kScriptDone);
  // The file has the DOS byte and a CR LF line end, where standard output above shows UTF-8 and a
  // bare LF.
  EXPECT_EQ(Contents(options.consoleFile), "Versi\xA2n 1.0\r\n");
  EXPECT_EQ(Contents(options.traceFile), "start\n");
  std::remove(options.consoleFile.c_str());
  std::remove(options.traceFile.c_str());
  // Tracing must be off again once the run returns, or a later run in this process would still
  // trace.
  EXPECT_FALSE(TraceEnabled());
}

TEST(Runner, ALostWriteFailsTheRun) {
  // /dev/full takes the open and fails every write, as a full disk does.
  host::RunOptions console, trace;
  console.consoleFile = "/dev/full";
  trace.traceFile = "/dev/full";
  // Each options value names one full file, and the same script succeeds without it, so the
  // failure comes from that write alone.
  for (const host::RunOptions& options : {console, trace}) {
    const Outcome run = RunText("wait 1\n", options);
    EXPECT_EQ(run.status, host::kScriptFailed);
    EXPECT_NE(run.err.find("cannot write /dev/full"), std::string::npos) << run.err;
  }
  std::vector<host::Command> commands;
  host::ScriptError error;
  ASSERT_TRUE(host::ParseScript("wait 1\n", commands, error));
  std::ostringstream out, err;
  // With badbit set the stream drops everything written to it, so the runner has to look at the
  // stream's state to notice.
  out.setstate(std::ios::badbit);
  EXPECT_EQ(host::RunScript(commands, "t.script", {}, Program, out, err), host::kScriptFailed);
  EXPECT_EQ(err.str(), "t.script: cannot write standard output\n");
}

TEST(Runner, ComparedFileMustBeASmallRegularFile) {
  const std::string large = testing::TempDir() + "runner_large.bin";
  // One byte over the limit: 1048576 + 1.
  std::ofstream(large) << std::string((1 << 20) + 1, 'x');
  struct Case {
    std::string condition;
    int status;
    const char* err;
  };
  // A path of the wrong kind or size gives kScriptBad, a file that cannot be read kScriptFailed.
  // /dev/zero has no end, so it has to be turned down before it is read through.
  const Case cases[] = {
      {"dac /dev/zero", host::kScriptBad, "/dev/zero is not a regular file"},
      {"vram " + testing::TempDir(), host::kScriptBad, "is not a regular file"},
      {"vram " + large, host::kScriptBad, "is larger than 1048576 bytes"},
      {"dac /nonexistent/x.pal", host::kScriptFailed, "cannot read /nonexistent/x.pal"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunText("until " + c.condition + "\n");
    EXPECT_EQ(run.status, c.status) << c.condition;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  std::remove(large.c_str());
}

TEST(Runner, NoMouseUnplugsTheDriver) {
  host::RunOptions options;
  options.noMouse = true;
  EXPECT_EQ(RunText("wait 1\n", options).status, host::kScriptDone);
  // The machine's state is still there after the run, so the driver can be looked at here.
  EXPECT_FALSE(pc::State().mouse.plugged);
  // This run goes without noMouse, and its last mouse-driver command leaves the driver plugged in.
  EXPECT_EQ(RunText("mouse-driver off\nmouse-driver on\nwait 1\n").status, host::kScriptDone);
  EXPECT_TRUE(pc::State().mouse.plugged);
}

}  // namespace
