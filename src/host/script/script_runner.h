// The headless host: runs the program on the emulated PC and follows a script at its idle
// points, letting machine time jump between them.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/script.h"
#include "host/session/session.h"
#include "pc/pc.h"

namespace host {

struct RunOptions {
  bool noMouse = false;
  uint32_t heapLimit = pc::kDefaultHeapLimit;
  std::string consoleFile;  // every byte the program writes to standard output, as written
  std::string traceFile;    // the game's trace lines
  void (*traceSink)(std::string_view line) = nullptr;  // or given each of them, without a file
  uint64_t timeLimitMs = 600000;
  std::string recordFile;                                   // the run recorded as a session
  std::string videoFile;                                    // the display as a moving picture
  uint64_t videoFromMs = 0, videoToMs = UINT64_MAX / 1000;  // of this stretch of machine time
  const Session* replay = nullptr;  // a session whose input is delivered at its idle points
  // The current directory's folders (host::SetCurrentDirectory); empty: the process's own.
  std::vector<std::string> folders;
  std::string mod;  // the folder of the mod played, named in a recorded session
};

// Exit statuses of the runner; a replay whose run is not the recorded one (it ended otherwise or
// came to another outcome) is kReplayDiffers; one of a session cut short (no end: its program
// was killed or crashed) that went as recorded as far as it was recorded is kReplayCutShort.
constexpr int kScriptDone = 0, kScriptFailed = 1, kScriptBad = 2, kReplayDiffers = 3,
              kReplayCutShort = 4;

// Called by trompelino-script's main (and by tests with a program of their own): powers the
// machine on, runs program (which ends by throwing pc::ProgramEnd) and the script's commands at
// its idle points. Writes the program's console output as UTF-8, `mark` lines and the `exit N`,
// `stopped T` or `time limit T` line to out, failures (with scriptName and the line) to err.
// Returns kScriptDone when the script ran to its end (and when a replay faulted where its
// session did), kScriptFailed when a check failed, the program faulted, the time limit was reached
// or a write to out, the console or the trace file failed, kScriptBad when a file of the options
// cannot be opened or a file a condition compares with is refused, kReplayDiffers when
// options.replay's run ended otherwise than it was recorded or came to another outcome.
int RunScript(std::vector<Command> script, const std::string& scriptName, const RunOptions& options,
              void (*program)(), std::ostream& out, std::ostream& err);
// The same, with the commands read as the run goes; a bad line read then (one that was not there
// when the script was checked) stops the run with kScriptBad.
int RunScript(ScriptReader& script, const std::string& scriptName, const RunOptions& options,
              void (*program)(), std::ostream& out, std::ostream& err);

}  // namespace host
