// trompelino-script: the game on the headless host, following a script (`--help` lists the
// options).
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "main/program.h"
#include "platform/host/bounded_file.h"
#include "platform/host/command_line.h"
#include "platform/host/data_folders.h"
#include "platform/host/script.h"
#include "platform/host/script_runner.h"
#include "platform/host/session.h"
#include "platform/host/session_data.h"

namespace {

// Some days of play.
constexpr size_t kLargestSession = 256 << 20;

// Machine microseconds must not overflow: a thousand years is limit enough.
constexpr uint64_t kLongestTimeLimitMs = 1000ull * 365 * 24 * 3600 * 1000;

// The whole word must be the number: for `12k` from_chars stops at the k, so end is not the end of
// the word and the result is false. An empty word or a value too large for T fails through ec.
template <typename T>
bool Number(std::string_view word, T& value) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc{} && end == word.data() + word.size();
}

// What a replay needs beside the run's options.
struct ReplayOptions {
  // Empty means that no replay was asked for; Run chooses between replay and script by this alone.
  std::string session;
  std::string records;
  bool force = false;
  bool machineGiven = false;  // --heap or --no-mouse, which a replay takes from its session
};

// Where the data is: `--data DIR`, `--installed`, or neither (the current directory).
struct DataChoice {
  std::string dir;
  // May stand alone or go with either of the other two, which exclude each other.
  std::string mod;
  bool installed = false;
};

// The handlers keep references to the three arguments and write to them while the command line is
// read, so all three must outlive the returned CommandLine.
host::CommandLine Options(host::RunOptions& options, ReplayOptions& replay, DataChoice& choice) {
  // Makes a handler that stores an option's value in the given string. The string is captured by
  // reference, so the value lands in the caller's options and not in a copy.
  const auto text = [](std::string& to) {
    return [&to](std::string_view value, std::string&) {
      to = value;
      return true;
    };
  };
  return {
      "trompelino-script",
      "SCRIPT",
      "Runs the game on the headless host, following SCRIPT, with its data in the current\n"
      "directory unless told otherwise, or replays a session on a private copy of the data there.",
      {
          {"--data", "DIR", "read and write the game's data in DIR alone", text(choice.dir)},
          {"--installed", "", "find the data as the game's window does without --data",
           [&](std::string_view, std::string&) {
             choice.installed = true;
             return true;
           }},
          {"--mod", "DIR", "play the mod in DIR: its files before the game's own",
           text(choice.mod)},
          {"--no-mouse", "", "start with no mouse driver",
           [&](std::string_view, std::string&) {
             options.noMouse = true;
             replay.machineGiven = true;
             return true;
           }},
          {"--heap", "BYTES", "the heap the program may use",
           [&](std::string_view value, std::string& problem) {
             // Set by the option's presence, whatever its value, so that Run can refuse it beside
             // --replay even when it would agree with the session.
             replay.machineGiven = true;
             if (Number(value, options.heapLimit)) return true;
             problem = "bad heap size " + std::string(value);
             return false;
           }},
          {"--console", "FILE", "write the program's standard output, as written, to FILE",
           text(options.consoleFile)},
          {"--trace", "FILE", "write the game's frame trace to FILE", text(options.traceFile)},
          {"--time-limit", "MS", "stop after MS milliseconds of machine time (600000)",
           [&](std::string_view value, std::string& problem) {
             // The limit itself is 31,536,000,000,000 ms, about 3.2e16 microseconds, while 64 bits
             // hold about 1.8e19. A number too large for the type already fails in Number.
             if (Number(value, options.timeLimitMs) && options.timeLimitMs <= kLongestTimeLimitMs) {
               return true;
             }
             problem = "bad time limit " + std::string(value);
             return false;
           }},
          {"--record", "FILE", "record the run as a session in FILE", text(options.recordFile)},
          {"--video", "FILE", "write what the display shows as an animated WebP picture to FILE",
           text(options.videoFile)},
          {"--replay", "SESSION", "replay SESSION instead of following a script",
           text(replay.session)},
          {"--force", "", "replay even when the data differ from the session's",
           [&](std::string_view, std::string&) {
             replay.force = true;
             return true;
           }},
          {"--records", "FILE", "write the records.dat a replay ended with to FILE",
           text(replay.records)},
      },
      true};
}

// A path given on the command line, made absolute: a replay runs in a folder of its own.
std::string Absolute(const std::string& path) {
  // An empty path stays empty, because that is how an option that was not given is told from one
  // that was.
  return path.empty() ? path : std::filesystem::absolute(path).string();
}

// The session replayed on a private copy of the data in the current directory.
int Replay(const host::CommandLine& line, const ReplayOptions& replay, host::RunOptions options) {
  std::string text, problem;
  if (host::ReadBoundedFile(replay.session, kLargestSession, text, problem) !=
      host::FileRead::Done) {
    return host::RefuseCommandLine(line, problem, std::cerr);
  }
  host::Session session;
  host::SessionError error;
  if (!host::ParseSession(text, session, error)) {
    std::cerr << replay.session << ':' << error.line << ": " << error.message << '\n';
    return host::kScriptBad;
  }
  const std::vector<std::string> differing = host::DifferingFiles(session.header, ".");
  if (!differing.empty()) {
    std::cerr << replay.session << ": the data here differ from the session's:";
    for (const std::string& name : differing) std::cerr << ' ' << name;
    std::cerr << (replay.force ? "\n" : " (--force replays it all the same)\n");
    // With --force the differing names are still listed, and then the replay goes on.
    if (!replay.force) return host::kScriptBad;
  }
  // Heap and mouse driver come from the recorded run, since other values could make the program
  // act differently on the same input.
  options.heapLimit = session.header.heapLimit;
  options.noMouse = !session.header.mouseDriver;
  // Only a pointer is handed over: session must stay alive and in place until RunScript returns.
  options.replay = &session;
  // The paths are resolved before the current folder changes. Otherwise a relative name such as
  // out.txt would land in the replay's folder and be removed with it.
  options.consoleFile = Absolute(options.consoleFile);
  options.traceFile = Absolute(options.traceFile);
  options.videoFile = Absolute(options.videoFile);
  const std::string records = Absolute(replay.records);

  const std::filesystem::path here = std::filesystem::current_path();
  // The folder is deleted when this object goes out of scope, so whatever is wanted from it must
  // be copied out before the function returns.
  const host::ReplayFolder folder(session.header, here);
  std::filesystem::current_path(folder.Path());
  // The command list is empty, as the input comes from options.replay; the session's path stands
  // where a script's would.
  int status = host::RunScript({}, replay.session, options, RunProgram, std::cout, std::cerr);
  std::filesystem::current_path(here);
  if (!records.empty()) {
    std::error_code failed;
    // With an error code instead of an exception, a failed copy still lets the run's own status be
    // returned.
    std::filesystem::copy_file(folder.Path() / host::kRecordsName, records,
                               std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) {
      std::cerr << "trompelino-script: cannot write " << records << ": " << failed.message()
                << '\n';
      // Only a successful run is turned into a failure here; a run that ended badly keeps its more
      // telling status.
      if (status == host::kScriptDone) status = host::kScriptFailed;
    }
  }
  return status;
}

// Combinations of options are checked before any session or script is opened. Then control goes
// one of two ways: to Replay, or through the choice of data folders and the parsing of the script
// to RunScript. The result is the exit status of the process.
int Run(int argc, char** argv) {
  host::RunOptions options;
  ReplayOptions replay;
  DataChoice choice;
  const host::CommandLine line = Options(options, replay, choice);
  std::string scriptPath;
  // Any status but kRun ends the program with that status.
  if (const int status = host::ReadCommandLine(line, argc, argv, scriptPath, std::cout, std::cerr);
      status != host::kRun) {
    return status;
  }
  const bool dataChosen = choice.installed || !choice.dir.empty() || !choice.mod.empty();
  if (choice.installed && !choice.dir.empty()) {
    return host::RefuseCommandLine(line, "--data and --installed exclude each other", std::cerr);
  }
  if (!replay.session.empty()) {
    if (dataChosen) {
      return host::RefuseCommandLine(line, "a replay runs on the data of the current directory",
                                     std::cerr);
    }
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
    return Replay(line, replay, options);
  }
  // Reached only without --replay, where these two options would have no effect; they are refused
  // rather than ignored.
  if (replay.force || !replay.records.empty()) {
    return host::RefuseCommandLine(line, "--force and --records go with --replay", std::cerr);
  }
  // Tested after the replay branch, because a replay has no script.
  if (scriptPath.empty()) return host::RefuseCommandLine(line, "missing SCRIPT", std::cerr);
  if (dataChosen) {
    host::DataFolders data;
    std::string problem;
    // A mod alone goes over the current directory.
    const bool base = choice.installed || !choice.dir.empty();
    // The order matters: the base folders are put in data first and the mod is added to the same
    // data. For `--mod M` alone the first half is skipped and AddMod starts from an empty
    // DataFolders. The first failure stops the rest and leaves its reason in problem.
    if ((base && !host::ChosenFolders(choice.dir, data, problem)) ||
        (!choice.mod.empty() && !host::AddMod(choice.mod, data, problem))) {
      std::cerr << "trompelino-script: " << problem << '\n';
      return host::kScriptBad;
    }
    // Without any choice of data this is not reached, and options.folders keeps its default.
    options.folders = std::move(data.folders);
  }

  std::string text, problem;
  if (host::ReadBoundedFile(scriptPath, host::kLargestScript, text, problem) !=
      host::FileRead::Done) {
    return host::RefuseCommandLine(line, problem, std::cerr);
  }
  std::vector<host::Command> commands;
  host::ScriptError error;
  // The script's path goes along so that its includes are found relative to its folder.
  if (!host::ParseScript(text, commands, error, scriptPath)) {
    // An empty error.file means the script itself, so the message names the path from the command
    // line; otherwise it names the included file.
    std::cerr << (error.file.empty() ? scriptPath : error.file) << ':' << error.line << ": "
              << error.message << '\n';
    return host::kScriptBad;
  }
  return host::RunScript(std::move(commands), scriptPath, options, RunProgram, std::cout,
                         std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the first use of the standard streams; later its effect is not defined by
  // the standard.
  std::ios::sync_with_stdio(false);
  // bad_alloc is caught before std::exception, its base class, which would otherwise take it. All
  // three handlers fall through to the failing status below.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "trompelino-script: out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << "trompelino-script: " << error.what() << '\n';
  } catch (...) {
    std::cerr << "trompelino-script: an unexpected failure\n";
  }
  return host::kScriptFailed;
}
