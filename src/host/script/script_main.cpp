// trompelino-script: the game on the headless host, following a script (`--help` lists the
// options).
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/file_writes.h"
#include "host/script/script.h"
#include "host/script/script_runner.h"
#include "host/script/verdict.h"
#include "host/session/session.h"
#include "host/session/session_data.h"
#include "host/shared/bounded_file.h"
#include "host/shared/command_line.h"
#include "host/shared/data_folders.h"
#include "host/shared/mods.h"
#include "host/shared/printable.h"
#include "host/shared/stop_signal.h"
#include "host/shared/submit.h"
#include "main/program.h"

namespace {

// A table the game wrote: it never changes the file's length, and a DOS file has 32 bits.
constexpr size_t kLargestRecords = UINT32_MAX;

// Machine microseconds must not overflow: a thousand years is limit enough.
constexpr uint64_t kLongestTimeLimitMs = 1000ull * 365 * 24 * 3600 * 1000;

template <typename T>
bool Number(std::string_view word, T& value) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc{} && end == word.data() + word.size();
}

// What a replay needs beside the run's options.
struct ReplayOptions {
  std::string session;
  std::string records;
  bool force = false;
  bool machineGiven = false;  // --heap or --no-mouse, which a replay takes from its session
  std::string verify;         // the session to verify instead
  std::string submit;         // the score server the session is sent to after the run
  bool ran = false;           // the command line was good and the run began
  bool timeLimitGiven = false;
};

// Where the data is: `--data DIR`, `--installed`, or neither (the current directory).
struct DataChoice {
  std::string dir;
  std::string mod;
  bool installed = false;
};

host::CommandLine Options(host::RunOptions& options, ReplayOptions& replay, DataChoice& choice) {
  return {
      "trompelino-script",
      "SCRIPT",
      "Runs the game on the headless host, following SCRIPT, with its data in the current\n"
      "directory unless told otherwise, or replays a session on a private copy of that data.",
      {
          {"--data", "DIR", "read and write the game's data in DIR alone", host::Keep(choice.dir)},
          {"--installed", "", "find the data as the game's window does without --data",
           host::Set(choice.installed)},
          {"--mod", "DIR|NAME",
           "play the mod in DIR (or named NAME in mods/) over the game's files",
           host::Keep(choice.mod)},
          {"--no-mouse", "", "start with no mouse driver",
           [&](std::string_view, std::string&) {
             options.noMouse = true;
             replay.machineGiven = true;
             return true;
           }},
          {"--heap", "BYTES", "the heap the program may use",
           [&](std::string_view value, std::string& problem) {
             replay.machineGiven = true;
             if (Number(value, options.heapLimit)) return true;
             problem = "bad heap size " + std::string(value);
             return false;
           }},
          {"--console", "FILE", "write the program's standard output, as written, to FILE",
           host::Keep(options.consoleFile)},
          {"--trace", "FILE", "write the game's frame trace to FILE",
           host::Keep(options.traceFile)},
          {"--time-limit", "MS", "stop after MS milliseconds of machine time (600000)",
           [&](std::string_view value, std::string& problem) {
             if (Number(value, options.timeLimitMs) && options.timeLimitMs <= kLongestTimeLimitMs) {
               replay.timeLimitGiven = true;
               return true;
             }
             problem = "bad time limit " + std::string(value);
             return false;
           }},
          {"--record", "FILE", "record the run as a session in FILE",
           host::Keep(options.recordFile)},
          {"--video", "FILE", "write what the display shows as an animated WebP picture to FILE",
           host::Keep(options.videoFile)},
          {"--video-span", "FROM-TO", "only machine milliseconds FROM to TO in the picture",
           [&](std::string_view value, std::string& problem) {
             const size_t dash = value.find('-');
             if (dash != std::string_view::npos &&
                 Number(value.substr(0, dash), options.videoFromMs) &&
                 Number(value.substr(dash + 1), options.videoToMs) &&
                 options.videoFromMs < options.videoToMs &&
                 options.videoToMs <= kLongestTimeLimitMs) {
               return true;
             }
             problem = "bad video span " + std::string(value) + " (FROM-TO, such as 5000-25000)";
             return false;
           }},
          {"--replay", "SESSION", "replay SESSION instead of following a script",
           host::Keep(replay.session)},
          {"--force", "", "replay even when the data differ from the session's",
           host::Set(replay.force)},
          {"--records", "FILE", "write the records.dat a replay ended with to FILE",
           host::Keep(replay.records)},
          {"--verify", "SESSION",
           "replay SESSION and print its verdict as JSON: exit 0 verified, 1 not, 2 damaged",
           host::Keep(replay.verify)},
          {"--submit", "URL",
           "send the session of --record, --replay or --verify to the score server at URL",
           host::Keep(replay.submit)},
      },
      true,
      {}};
}

// The session replayed on a private copy of the data in folders (given: by the player).
int Replay(const ReplayOptions& replay, std::vector<std::string> folders, bool given,
           host::RunOptions options) {
  host::Session session;
  try {
    if (!host::LoadSession(replay.session, folders, given, replay.force, session, std::cerr)) {
      return host::kScriptBad;
    }
  } catch (const std::exception& error) {
    std::cerr << "trompelino-script: " << host::Printable(error.what()) << '\n';
    return host::kScriptBad;
  }
  options.heapLimit = session.header.heapLimit;
  options.noMouse = !session.header.mouseDriver;
  options.replay = &session;
  // A replay runs to its session's end, however long the session is.
  if (!replay.timeLimitGiven) options.timeLimitMs = kLongestTimeLimitMs;
  for (std::string* path : {&options.consoleFile, &options.traceFile, &options.videoFile}) {
    if (!path->empty()) *path = std::filesystem::absolute(*path).string();
  }
  const std::string records =
      replay.records.empty() ? "" : std::filesystem::absolute(replay.records).string();
  // A place the table can never be written to is refused before the replay, as --record's is.
  if (const int refused = records.empty() ? 0 : host::PlaceRefused(records); refused != 0) {
    std::cerr << "trompelino-script: cannot write " << host::Printable(records) << ": "
              << host::WriteProblem(refused) << '\n';
    return host::kScriptBad;
  }
  // Data that cannot be read or laid out are input the replay cannot use, as a damaged session.
  std::optional<host::ReplayFolder> folder;
  try {
    folder.emplace(session, folders);
  } catch (const std::exception& error) {
    std::cerr << "trompelino-script: " << host::Printable(error.what()) << '\n';
    return host::kScriptBad;
  }
  options.folders.clear();
  int status = host::RunScript({}, replay.session, options, RunProgram, std::cout, std::cerr);
  if (!records.empty() && !std::filesystem::exists(folder->Path() / host::kRecordsName)) {
    // Nothing to give back is no failure of the replay.
    std::cerr << "trompelino-script: the replay ended with no records.dat; "
              << host::Printable(records) << " is not written\n";
  } else if (!records.empty()) {
    std::string bytes, problem;
    const host::FileRead read = host::ReadBoundedFile(
        (folder->Path() / host::kRecordsName).string(), kLargestRecords, bytes, problem);
    const int error = read == host::FileRead::Done ? host::ReplaceFile(records, bytes) : 0;
    if (read != host::FileRead::Done || error != 0) {
      std::cerr << "trompelino-script: cannot write " << host::Printable(records) << ": "
                << (error != 0 ? host::WriteProblem(error) : problem) << '\n';
      if (status == host::kScriptDone) status = host::kScriptFailed;
    }
  }
  return status;
}

int Run(int argc, char** argv, ReplayOptions& replay, host::RunOptions& options) {
  DataChoice choice;
  const host::CommandLine line = Options(options, replay, choice);
  std::string scriptPath;
  if (const int status = host::ReadCommandLine(line, argc, argv, scriptPath, std::cout, std::cerr);
      status != host::kRun) {
    return status;
  }
  const bool dataChosen = choice.installed || !choice.dir.empty() || !choice.mod.empty();
  if (choice.installed && !choice.dir.empty()) {
    return host::RefuseCommandLine(line, "--data and --installed exclude each other", std::cerr);
  }
  if (dataChosen) {
    host::DataFolders data;
    std::string problem;
    // A mod alone goes over the current directory.
    const bool base = choice.installed || !choice.dir.empty();
    std::string mod;
    if ((base && !host::ChosenFolders(choice.dir, data, problem)) ||
        (!choice.mod.empty() && !host::UseMod(choice.mod, data, mod, problem))) {
      std::cerr << "trompelino-script: " << host::Printable(problem) << '\n';
      return host::kScriptBad;
    }
    options.folders = std::move(data.folders);
    options.mod = mod;
  }
  const std::vector<std::string> replayFolders =
      options.folders.empty() ? std::vector<std::string>{"."} : options.folders;
  if (!replay.verify.empty()) {
    if (!scriptPath.empty() || !replay.session.empty()) {
      return host::RefuseCommandLine(line, "a verdict replays its session, nothing else",
                                     std::cerr);
    }
    if (replay.machineGiven || replay.force || !replay.records.empty() ||
        !options.recordFile.empty() || !options.traceFile.empty() || !options.consoleFile.empty() ||
        !options.videoFile.empty()) {
      return host::RefuseCommandLine(
          line, "--verify takes only --data, --installed, --mod and --time-limit", std::cerr);
    }
    replay.ran = true;
    return host::VerifySession(replay.verify, replayFolders,
                               replay.timeLimitGiven ? options.timeLimitMs : 0, RunProgram,
                               std::cout);
  }
  if (!replay.session.empty()) {
    if (!scriptPath.empty()) {
      return host::RefuseCommandLine(line, "a replay follows its session, not a script", std::cerr);
    }
    if (replay.machineGiven) {
      return host::RefuseCommandLine(line, "a replay takes --heap and --no-mouse from its session",
                                     std::cerr);
    }
    if (!options.recordFile.empty()) {
      return host::RefuseCommandLine(line, "a replay is not recorded again", std::cerr);
    }
    replay.ran = true;
    return Replay(replay, replayFolders, dataChosen, options);
  }
  if (replay.force || !replay.records.empty()) {
    return host::RefuseCommandLine(line, "--force and --records go with --replay", std::cerr);
  }
  if (scriptPath.empty()) return host::RefuseCommandLine(line, "missing SCRIPT", std::cerr);
  if (!replay.submit.empty() && options.recordFile.empty()) {
    return host::RefuseCommandLine(
        line, "--submit sends the session of --record, --replay or --verify", std::cerr);
  }

  // Every line checked before the program starts, then read again as the run goes: a script
  // of any length runs in the memory of its longest line.
  host::ScriptError error;
  if (!host::CheckScript(scriptPath, error)) {
    if (error.line == 0) return host::RefuseCommandLine(line, error.message, std::cerr);
    std::cerr << (error.file.empty() ? scriptPath : error.file) << ':' << error.line << ": "
              << error.message << '\n';
    return host::kScriptBad;
  }
  replay.ran = true;
  host::ScriptReader commands{std::filesystem::path(scriptPath)};
  return host::RunScript(commands, scriptPath, options, RunProgram, std::cout, std::cerr);
}

// The run, then its session sent to the score server when asked: a session the server did not
// take makes a run that passed fail.
int RunAndSubmit(int argc, char** argv) {
  ReplayOptions replay;
  host::RunOptions options;
  const int status = Run(argc, argv, replay, options);
  // A damaged session or a bad script is not sent.
  if (replay.submit.empty() || !replay.ran || status == host::kScriptBad ||
      host::StopSignal() != 0) {
    return status;
  }
  const std::string& session = !replay.verify.empty()    ? replay.verify
                               : !replay.session.empty() ? replay.session
                                                         : options.recordFile;
  std::cout.flush();
  const bool taken = host::SubmitSession(replay.submit, session, std::cout, std::cerr);
  return !taken && status == host::kScriptDone ? host::kScriptFailed : status;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  host::CatchStopSignals();
  try {
    const int status = RunAndSubmit(argc, argv);
    host::EndByStopSignal();
    return status;
  } catch (const std::bad_alloc&) {
    std::cerr << "trompelino-script: out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << "trompelino-script: " << error.what() << '\n';
  } catch (...) {
    std::cerr << "trompelino-script: an unexpected failure\n";
  }
  return host::kScriptFailed;
}
