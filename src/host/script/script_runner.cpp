#include "host/script/script_runner.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>

#include "host/disk/file_writes.h"
#include "host/script/script_checks.h"
#include "host/session/session_data.h"
#include "host/session/session_outcome.h"
#include "host/session/session_player.h"
#include "host/session/session_recorder.h"
#include "host/shared/clip.h"
#include "host/shared/cp437.h"
#include "host/shared/input_layer.h"
#include "host/shared/launch.h"
#include "host/shared/picture.h"
#include "host/shared/printable.h"
#include "host/shared/stop_signal.h"
#include "runtime/trace.h"

namespace host {
namespace {

std::string OutcomeText(const SessionOutcome& o) {
  std::string text = std::to_string(o.frames) + " frames, scores";
  if (o.scores.empty()) text += " none";
  for (const int32_t score : o.scores) text += ' ' + std::to_string(score);
  return text + ", final state " + DigestText(o.digest).substr(0, 12);
}

bool WriteFile(const std::string& path, const void* bytes, size_t n) {
  if (StreamRefused(path) != 0) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
  return static_cast<bool>(file);
}

// A fault of the program ends a run that failed, unless the run replays a session that ended
// in a fault at that same idle point: the replay then went as recorded, fault and all.
int FaultStatus(const RunEnd& end, const Session* replayed, const std::string& name,
                std::ostream& err) {
  err << name << ": fault of the program: " << end.fault << '\n';
  if (replayed == nullptr) return kScriptFailed;
  const SessionEvent& recorded = replayed->events.back();
  if (recorded.reason == EndReason::Fault && recorded.at == end.at) {
    err << name << ": the program faulted at " << end.at.us / 1000
        << " ms, where it faulted when it was recorded\n";
    return kScriptDone;
  }
  err << name << ": the program faulted at " << end.at.us / 1000
      << " ms, not as when it was recorded: the replay became another game\n";
  return kReplayDiffers;
}

class ScriptHost final : public pc::Host {
 public:
  ScriptHost(ScriptReader& commands, const std::string& name, const RunOptions& options,
             std::ostream& out, std::ostream& err, std::ofstream& console, std::ofstream& trace)
      : commands_(commands),
        name_(name),
        options_(options),
        limitUs_(options.timeLimitMs * 1000),
        out_(out),
        err_(err),
        console_(console),
        trace_(trace) {}

  int Status() const { return status_; }

  // What the host does beside following the script: replays a session's input, films the
  // display.
  void Replay(const Session* session) {
    if (session != nullptr) player_.emplace(*session);
  }
  void Film(Video* video) { video_ = video; }
  // The session being recorded, whose lines this host writes (on the program's thread: a second
  // thread would make every file service of the run dearer).
  void WriteSession(SessionRecorder* recorder) {
    recorder_ = recorder;
    nextWrite_ = std::chrono::steady_clock::now() + SessionRecorder::kWriteEvery;
  }

  // False, with the report on standard error, once a write to an output has failed (a full
  // disk, /dev/full): a run whose output is lost must not look like a run that passed.
  bool OutputsWritten() {
    const char* lost = nullptr;
    if (out_.fail()) lost = "standard output";
    if (console_.is_open() && console_.fail()) lost = options_.consoleFile.c_str();
    if (trace_.is_open() && trace_.fail()) lost = options_.traceFile.c_str();
    if (lost == nullptr) return true;
    if (!lossReported_) err_ << name_ << ": cannot write " << lost << '\n';
    lossReported_ = true;
    return false;
  }

  void Idle(uint64_t until) override {
    // A look at the real clock every so many idle points: they come thousands a second.
    if (recorder_ != nullptr && ++idlesUnwritten_ == 64) {
      idlesUnwritten_ = 0;
      if (const auto now = std::chrono::steady_clock::now(); now >= nextWrite_) {
        recorder_->WriteWaiting();
        nextWrite_ = now + SessionRecorder::kWriteEvery;
      }
    }
    if (!OutputsWritten()) Stop(kScriptFailed);
    if (const int signal = StopSignal(); signal != 0) {
      err_ << name_ << ": stopped by signal " << signal << '\n';
      Stop(kScriptFailed);
    }
    const uint64_t now = pc::Clock();
    const Stamp stamp = IdlePoint();
    if (now >= limitUs_) {
      out_ << "time limit " << now / 1000 << '\n';
      err_ << name_ << ": the time limit of " << limitUs_ / 1000 << " ms was reached";
      if (current_) {
        const Command& c = *current_;
        err_ << " at line " << c.line;
        if (!c.file.empty()) err_ << " of " << c.file;
      }
      err_ << '\n';
      Stop(kScriptFailed);
    }
    uint64_t due = RunCommands(now);
    if (player_) {
      due = std::min(due, player_->Deliver(stamp));
      if (player_->Ended()) EndOfSession(now);
    }
    // Nothing happens between the script's points: the clock jumps.
    const uint64_t to = std::min({until, due, limitUs_});
    if (video_ != nullptr) video_->Pass(now, to);
    pc::AdvanceClock(to);
  }

  void ConsoleOutput(std::string_view bytes) override {
    if (console_.is_open())
      console_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out_ << ConsoleText(bytes);
  }

  // The program has ended: the rest of the script runs on its final state, where time no
  // longer passes. Throws StopProgram when a check of it fails.
  void Finish(int exitCode) {
    program_ = {true, exitCode};
    out_ << "exit " << exitCode << '\n';
    if (player_) {
      const SessionEvent& end = player_->End();
      if (end.reason != EndReason::Exit || end.exitCode != exitCode || end.at.us != pc::Clock()) {
        err_ << name_ << ": the program ended with " << exitCode << " at " << pc::Clock() / 1000
             << " ms, not as when it was recorded: the replay became another game\n";
        status_ = kReplayDiffers;
        return;
      }
    }
    for (Command* at = nullptr; (at = Current()) != nullptr; current_.reset()) {
      Command& c = *at;
      if (c.kind == CommandKind::Until) {
        if (!Holds(c)) Fail(c, "does not hold and the program has ended");
      } else if (c.kind != CommandKind::Wait) {
        Execute(c);
      }
    }
    status_ = kScriptDone;
  }

 private:
  // The command the script is at, read when the one before is done; null at the script's end.
  // A bad line read this late (the file changed since it was checked) stops the run there.
  Command* Current() {
    if (!current_ && !ended_) {
      Command next;
      ScriptError error;
      if (commands_.Next(next, error)) {
        current_ = std::move(next);
      } else if (!error.message.empty()) {
        err_ << (error.file.empty() ? name_ : error.file) << ':' << error.line << ": "
             << error.message << '\n';
        ended_ = true;
        Stop(kScriptBad);
      } else {
        ended_ = true;
      }
    }
    return current_ ? &*current_ : nullptr;
  }

  [[noreturn]] void Stop(int status) {
    status_ = status;
    throw StopProgram{};
  }

  // The session ends here: closed, the run stops as it did; a program that ended
  // by itself when it was recorded should have ended by now.
  [[noreturn]] void EndOfSession(uint64_t now) {
    out_ << "stopped " << now / 1000 << '\n';
    const SessionEvent& end = player_->End();
    if (end.reason == EndReason::Closed) {
      Stop(kScriptDone);
    }
    if (end.reason == EndReason::CutShort) {
      err_ << name_ << ": the session was cut short (its program was killed or crashed): "
           << "replayed as far as it was recorded, to " << now / 1000 << " ms\n";
      Stop(kReplayCutShort);
    }
    err_ << name_
         << ": the program runs on where it ended when it was recorded: the replay became "
            "another game\n";
    Stop(kReplayDiffers);
  }

  [[noreturn]] void Fail(const Command& c, const std::string& why, int status = kScriptFailed) {
    err_ << (c.file.empty() ? name_ : c.file) << ':' << c.line << ": " << c.source << ": " << why
         << '\n';
    Stop(status);
  }

  bool Holds(Command& c) {
    CheckProblem problem;
    const bool holds = ConditionHolds(c.condition, program_, problem);
    if (!problem.message.empty())
      Fail(c, problem.message, problem.refused ? kScriptBad : kScriptFailed);
    return holds;
  }

  // Runs commands until one needs machine time; returns when the script next needs to look.
  uint64_t RunCommands(uint64_t now) {
    for (Command* at = nullptr; (at = Current()) != nullptr; current_.reset()) {
      Command& c = *at;
      if (c.kind == CommandKind::Wait || c.kind == CommandKind::Until) {
        if (!started_) {
          started_ = true;
          due_ = now + uint64_t{c.ms} * 1000;
        }
        if (c.kind == CommandKind::Until && Holds(c)) {
          started_ = false;
          continue;
        }
        if (now < due_) return due_;
        if (c.kind == CommandKind::Until) {
          Fail(c, "did not hold within " + std::to_string(c.ms) + " ms");
        }
        started_ = false;
        continue;
      }
      Execute(c);
    }
    // A replay goes on to the end of its session.
    if (player_) return UINT64_MAX;
    out_ << "stopped " << now / 1000 << '\n';
    Stop(kScriptDone);
  }

  void Execute(Command& c) {
    switch (c.kind) {
      case CommandKind::Key:
      case CommandKind::Type:
        for (const pc::Keystroke k : c.keys) Keystroke(k.character, k.scan);
        return;
      case CommandKind::Move:
        MouseMove(2 * c.x, c.y);
        return;
      case CommandKind::Press:
        SetButtons(buttons_ | c.button);
        return;
      case CommandKind::Release:
        SetButtons(buttons_ & ~c.button);
        return;
      case CommandKind::Click:
        MouseMove(2 * c.x, c.y);
        SetButtons(buttons_ | pc::kLeftButton);
        SetButtons(buttons_ & ~pc::kLeftButton);
        return;
      case CommandKind::Expect:
        if (!Holds(c)) Fail(c, "does not hold");
        return;
      case CommandKind::Shot:
        if (!WritePng(c.argument, CaptureDisplay(pc::Display(), true))) {
          Fail(c, "cannot write " + c.argument);
        }
        return;
      case CommandKind::DumpVram:
        if (!WriteFile(c.argument, pc::Display().vram, pc::kVideoBytes)) {
          Fail(c, "cannot write " + c.argument);
        }
        return;
      case CommandKind::DumpDac:
        if (!WriteFile(c.argument, pc::Display().dac, pc::kDacBytes)) {
          Fail(c, "cannot write " + c.argument);
        }
        return;
      case CommandKind::DumpText: {
        const std::string lines = TextScreenLines();
        if (!WriteFile(c.argument, lines.data(), lines.size()))
          Fail(c, "cannot write " + c.argument);
        return;
      }
      case CommandKind::MouseDriver:
        MouseDriverPlugged(c.on);
        return;
      case CommandKind::Mark:
        out_ << c.argument << ' ' << pc::Clock() / 1000 << '\n';
        return;
      case CommandKind::Wait:
      case CommandKind::Until:
        return;
    }
  }

  // The buttons the script holds down; the driver sees each change as press and release events.
  void SetButtons(int buttons) {
    buttons_ = static_cast<uint16_t>(buttons & (pc::kLeftButton | pc::kRightButton));
    MouseButtons(buttons_);
  }

  ScriptReader& commands_;
  std::optional<Command> current_;
  bool ended_ = false;  // the script has no more commands
  const std::string& name_;
  const RunOptions& options_;
  const uint64_t limitUs_;
  std::ostream& out_;
  std::ostream& err_;
  std::ofstream& console_;
  std::ofstream& trace_;
  bool started_ = false;  // the current wait or until has begun
  uint64_t due_ = 0;      // its end, or its deadline
  uint16_t buttons_ = 0;
  ProgramStatus program_;
  int status_ = kScriptDone;
  bool lossReported_ = false;
  std::optional<SessionPlayer> player_;
  Video* video_ = nullptr;
  SessionRecorder* recorder_ = nullptr;
  int idlesUnwritten_ = 0;
  std::chrono::steady_clock::time_point nextWrite_;
};

}  // namespace

int RunScript(std::vector<Command> script, const std::string& scriptName, const RunOptions& options,
              void (*program)(), std::ostream& out, std::ostream& err) {
  ScriptReader commands(std::move(script));
  return RunScript(commands, scriptName, options, program, out, err);
}

int RunScript(ScriptReader& script, const std::string& scriptName, const RunOptions& options,
              void (*program)(), std::ostream& out, std::ostream& err) {
  // Outputs named on the command line: a link in the place of one is refused before the run.
  for (const std::string* path : {&options.consoleFile, &options.traceFile, &options.videoFile}) {
    if (const int refused = path->empty() ? 0 : StreamRefused(*path); refused != 0) {
      err << "cannot write " << Printable(*path) << ": " << WriteProblem(refused) << '\n';
      return kScriptBad;
    }
  }
  std::ofstream console, trace;
  if (!options.consoleFile.empty()) {
    console.open(options.consoleFile, std::ios::binary | std::ios::trunc);
    if (!console) {
      err << "cannot write " << Printable(options.consoleFile) << '\n';
      return kScriptBad;
    }
  }
  if (!options.traceFile.empty()) {
    trace.open(options.traceFile, std::ios::binary | std::ios::trunc);
    if (!trace) {
      err << "cannot write " << Printable(options.traceFile) << '\n';
      return kScriptBad;
    }
  }

  std::unique_ptr<SessionRecorder> recorder;
  if (!options.recordFile.empty()) {
    try {
      recorder = std::make_unique<SessionRecorder>(
          options.recordFile,
          DescribeData(options.folders.empty() ? std::vector<std::string>{"."} : options.folders,
                       options.heapLimit, !options.noMouse, options.mod),
          SessionRecorder::Writing::ByHost);
    } catch (const std::exception& e) {
      err << e.what() << '\n';
      return kScriptBad;
    }
  }
  // What the run comes to, for the session recorded or to compare with the one replayed.
  std::optional<OutcomeTally> tally;
  if (recorder || (options.replay != nullptr && options.replay->hasOutcome)) tally.emplace();
  if (recorder) recorder->OutcomeFrom([&](bool opened) { return tally->Outcome(opened); });

  std::unique_ptr<Video> video;
  if (!options.videoFile.empty()) {
    video = std::make_unique<Video>(options.videoFile, options.videoFromMs * 1000,
                                    options.videoToMs * 1000);
  }

  StartMachine({options.heapLimit, !options.noMouse, options.folders});
  ScriptHost host(script, scriptName, options, out, err, console, trace);
  host.Replay(options.replay);
  host.Film(video.get());
  host.WriteSession(recorder.get());
  // A sink given instead of a trace file: RunOnHost takes it away again at the end.
  if (!trace.is_open() && options.traceSink != nullptr) SetTraceSink(options.traceSink);
  const RunEnd end = RunOnHost(host, program, recorder.get(), trace.is_open() ? &trace : nullptr);

  int status = kScriptDone;
  switch (end.how) {
    case RunEnd::How::Exit:
      if (!end.failedFile.empty()) {
        err << "trompelino-script: the run-time error " << end.code << " came while "
            << Printable(end.failedFile) << '\n';
      }
      try {
        host.Finish(end.code);
      } catch (const StopProgram&) {
        // A check of the final state failed: the program's files are closed already.
      }
      status = host.Status();
      break;
    case RunEnd::How::Stopped:
      status = host.Status();
      break;
    case RunEnd::How::Fault:
      status = FaultStatus(end, options.replay, scriptName, err);
      break;
  }
  if (!end.sessionWritten && status == kScriptDone) status = kScriptFailed;
  if (const Session* replayed = options.replay;
      replayed != nullptr && replayed->hasOutcome && status == kScriptDone) {
    const SessionOutcome now = tally->Outcome(replayed->records.opened);
    if (!(now == replayed->outcome)) {
      err << scriptName << ": the replay became another game: " << OutcomeText(now)
          << ", where the session came to " << OutcomeText(replayed->outcome) << '\n';
      status = kReplayDiffers;
    }
  }
  out.flush();
  if (console.is_open()) console.flush();
  if (trace.is_open()) trace.flush();
  if (!host.OutputsWritten() && status == kScriptDone) status = kScriptFailed;
  if (std::string problem; video && !video->Finish(pc::Clock(), problem)) {
    err << scriptName << ": " << problem << '\n';
    if (status == kScriptDone) status = kScriptFailed;
  }
  return status;
}

}  // namespace host
