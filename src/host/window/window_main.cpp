// trompelino: the game in a window (`--help` lists the options).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/file_writes.h"
#include "host/session/kept_sessions.h"
#include "host/session/session.h"
#include "host/session/session_data.h"
#include "host/session/session_outcome.h"
#include "host/session/session_recorder.h"
#include "host/shared/command_line.h"
#include "host/shared/data_folders.h"
#include "host/shared/launch.h"
#include "host/shared/mods.h"
#include "host/shared/pad_pointer.h"
#include "host/shared/player_archive.h"
#include "host/shared/printable.h"
#include "host/shared/stop_signal.h"
#include "host/shared/submit.h"
#include "host/window/window_host.h"
#include "host/window/window_settings.h"
#include "main/program.h"
#include "pc/pc.h"

namespace {

// Far larger than any display, small enough for every size computed from it.
constexpr int kLargestWindow = 16384;

// Options hands this over as the last part of the command line's description. The B button is the
// one a new player needs most, for the ball does not start without it.
constexpr std::string_view kPadButtons =
    "A gamepad plays too, plugged in at any time:\n"
    "  left stick, d-pad  move the pointer (the paddle)\n"
    "  A, B               the left and right mouse buttons (B launches the ball)\n"
    "  X                  Enter, the key that goes on\n"
    "  Back               ESC\n"
    "  Start              pause and play on\n"
    "  Y                  the keyboard for a name: left and right choose, A types\n";

// The handlers that Options builds write into this, and the rest of the run only reads it. An
// empty string stands for an option that was not given: main and Play ask empty() and keep no flag
// beside it.
struct Settings {
  std::string data;
  std::string mod;
  bool listMods = false;
  std::string trace;
  std::string record;  // empty: a new session among those the player's folder keeps
  std::string replay;
  bool force = false;
  bool noRecord = false;
  bool listSessions = false;
  std::string submit;  // the score server the session is sent to when the window closes
  std::string exportTo;
  std::string importFrom;
  // A width of 0 means that no size was given; WithSettingsFile then looks for a saved one.
  host::WindowOptions window;
  // Given on the command line: for this run, over the settings file.
  bool scaleGiven = false;
  // These flags are needed because the value alone cannot tell: "--scale whole" names the default,
  // and must still win over a saved "stretch".
  bool aspectGiven = false;
  bool padSpeedGiven = false;
};

// The handlers hold references into settings and write there while the line is read, so settings
// must outlive the returned description. In main it is declared first and passes through here
// once.
host::CommandLine Options(Settings& settings) {
  return {
      "trompelino",
      "",
      "The game in a window.",
      {
          {"--data", "DIR", "read and write the game's data in DIR alone",
           host::Keep(settings.data)},
          {"--mod", "DIR|NAME",
           "play the mod in DIR (or named NAME in mods/) over the game's files",
           host::Keep(settings.mod)},
          {"--mods", "", "list the mods in mods/ of the player's folder, checked, and end",
           host::Set(settings.listMods)},
          {"--fullscreen", "", "start in full screen (Alt+Enter toggles it)",
           host::Set(settings.window.fullScreen)},
          {"--window", "WxH", "open the window W x H pixels large",
           [&](std::string_view value, std::string& problem) {
             // ReadSize gets the upper limit and writes width and height itself; this handler only
             // adds the message for a value it refuses.
             if (host::ReadSize(value, kLargestWindow, settings.window.width,
                                settings.window.height)) {
               return true;
             }
             problem = "bad window size " + std::string(value) + " (WxH, such as 960x720)";
             return false;
           }},
          {"--scale", "HOW", "whole, sharp or stretch (default whole; Ctrl+F8 changes it)",
           [&](std::string_view value, std::string& problem) {
             // Set whatever comes of the value, whereas the pad speed's flag below waits for a
             // good one.
             settings.scaleGiven = true;
             return host::ReadScaling(value, settings.window.look.scaling, problem);
           }},
          {"--aspect", "on|off", "the 4:3 of a CRT (on, the default) or square pixels (off)",
           [&](std::string_view value, std::string& problem) {
             settings.aspectGiven = true;
             return host::ReadAspect(value, settings.window.look.aspect, problem);
           }},
          {"--trace", "FILE", "write the game's frame trace to FILE", host::Keep(settings.trace)},
          {"--record", "FILE", "record the session in FILE (else among those --sessions lists)",
           host::Keep(settings.record)},
          {"--no-record", "", "keep no session of this game, not even among the kept ones",
           host::Set(settings.noRecord)},
          {"--sessions", "", "list the sessions kept of the last games and of high scores, and end",
           host::Set(settings.listSessions)},
          {"--replay", "SESSION", "play SESSION back at real speed instead of playing",
           host::Keep(settings.replay)},
          {"--force", "", "replay even when the data differ from the session's",
           host::Set(settings.force)},
          {"--submit", "URL", "send the session to the score server at URL when the window closes",
           host::Keep(settings.submit)},
          {"--export", "FILE", "write the player's folder into FILE (a tar) and end",
           host::Keep(settings.exportTo)},
          {"--import", "FILE", "put the player's files in FILE (a tar) into the folder and end",
           host::Keep(settings.importFrom)},
          {"--pad-speed", "N", "how fast a gamepad moves the pointer, 0.25 to 4 (default 1)",
           [&](std::string_view value, std::string& problem) {
             if (host::ReadPadSpeed(value, settings.window.padSpeed)) {
               settings.padSpeedGiven = true;
               return true;
             }
             problem = "bad pad speed " + std::string(value) + " (a number from 0.25 to 4)";
             return false;
           }},
      },
      false,
      kPadButtons};
}

// The window as the settings file keeps it, where the command line says nothing else. A replay
// shows itself in the window as it is, and changes nothing of it.
host::WindowOptions WithSettingsFile(const Settings& settings) {
  // Starts from what the command line gave and fills the gaps from the file. The saved settings
  // also travel along whole in window.saved.
  host::WindowOptions window = settings.window;
  window.saved = host::LoadWindowSettings();
  // False for a replay: its window takes its look from the saved settings but is not to write them
  // back.
  window.keepSettings = settings.replay.empty();
  const host::WindowSettings& saved = window.saved;
  // Size and place are taken together or not at all. With "window = 1280x960" and "place = 40,30"
  // in the file, "--window 960x720" opens at its own size and leaves the saved place alone, which
  // belonged to the other size.
  if (window.width == 0 && saved.width > 0) {
    window.width = saved.width;
    window.height = saved.height;
    window.placed = saved.placed;
    window.x = saved.x;
    window.y = saved.y;
  }
  // Full screen needs no "given" flag: the option can only switch it on, so either source is
  // enough.
  window.fullScreen = window.fullScreen || saved.fullScreen;
  if (!settings.scaleGiven) window.look.scaling = saved.look.scaling;
  if (!settings.aspectGiven) window.look.aspect = saved.look.aspect;
  if (!settings.padSpeedGiven) window.padSpeed = saved.padSpeed;
  return window;
}

// --sessions, --export and --import: the sessions the player's folder keeps listed, or the folder
// (the one written) as one file, and back.
int OnPlayersFolder(const Settings& settings) {
  host::DataFolders data;
  std::string problem;
  if (!host::ChosenFolders(settings.data, data, problem)) {
    std::fprintf(stderr, "trompelino: %s\n", host::Printable(problem).c_str());
    return host::kExitBadInput;
  }
  // The kept sessions lie in the screenshots' folder, where Play has NewSessionPath put them. The
  // listing is answered here, before the folder to export or import is looked at.
  if (settings.listSessions) {
    host::ListSessions(data.screenshots, std::cout);
    return 0;
  }
  const std::string& folder = data.folders.front();
  // Only the import can set this. It parts a tar that is itself bad (bad input) from a failure
  // around it; a failed export leaves it false and ends with kExitCannotStart.
  bool damaged = false;
  // main lets this function be reached with exactly one of the two when nothing is listed, so an
  // empty exportTo means an import.
  if (!settings.exportTo.empty()
          ? host::ExportPlayerFolder(folder, settings.exportTo, problem)
          : host::ImportPlayerFolder(settings.importFrom, folder, damaged, problem)) {
    return 0;
  }
  std::fprintf(stderr, "trompelino: %s\n", problem.c_str());
  return damaged ? host::kExitBadInput : host::kExitCannotStart;
}

// --mods: each mod of the player's, by name and digest, and whether the tool's check passes it.
int ListMods(const Settings& settings) {
  host::DataFolders data;
  std::string problem;
  if (!host::ChosenFolders(settings.data, data, problem)) {
    std::fprintf(stderr, "trompelino: %s\n", host::Printable(problem).c_str());
    return host::kExitBadInput;
  }
  const std::string folder = host::ModsFolder(data);
  std::vector<host::ModListing> mods;
  // A failure to list at all ends the run with kExitFailed. Errors inside a mod are no exception:
  // they come back in its listing and are printed below.
  try {
    mods = host::ListMods(data);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "trompelino: %s\n", host::Printable(error.what()).c_str());
    return host::kExitFailed;
  }
  if (mods.empty()) {
    std::printf(
        "no mods in %s: a mod is a folder of the data files it changes, put there and "
        "played with trompelino --mod NAME\n",
        host::Printable(folder).c_str());
    return 0;
  }
  std::printf("the mods in %s (trompelino --mod NAME plays one):\n",
              host::Printable(folder).c_str());
  // A first pass finds the longest name so that the digests stand in one column: beside "fireball"
  // (8 letters), "ice" is filled up with 5 spaces.
  size_t width = 0;
  for (const host::ModListing& m : mods) width = std::max(width, m.name.name.size());
  for (const host::ModListing& m : mods) {
    const std::string name = host::Printable(m.name.name);
    // The star in the format takes its width as an int, hence the cast from size_t.
    std::printf("  %-*s  %s  ", static_cast<int>(width), name.c_str(), m.name.digest.c_str());
    if (m.errors.empty()) {
      std::puts("passes the check");
    } else {
      // Only the count and the first error are shown, to keep one line for each mod; the tool
      // named in the message gives the rest.
      std::printf("%zu %s, the first: %s (trompelino-tool check --mod %s tells all)\n",
                  m.errors.size(), m.errors.size() == 1 ? "error" : "errors",
                  host::Printable(m.errors.front()).c_str(), host::Printable(m.folder).c_str());
    }
  }
  // The listing succeeded even when some mods do not pass, so the exit code does not tell of them.
  return 0;
}

// Runs one game or one replay from start to exit code. What can refuse the run (folders, mod,
// trace file, session) is settled before the machine starts and the window opens; what the run
// came to is looked at after RunOnHost returns.
int Play(const Settings& settings) {
  host::DataFolders data;
  std::string problem;
  std::string mod;
  // The order matters: the folders must be chosen before UseMod can work on them, and without
  // --mod it is not called. The string mod then stays empty and goes so into the session's
  // description.
  if (!host::ChosenFolders(settings.data, data, problem) ||
      (!settings.mod.empty() && !host::UseMod(settings.mod, data, mod, problem))) {
    std::fprintf(stderr, "trompelino: %s\n", host::Printable(problem).c_str());
    return host::kExitBadInput;
  }
  std::ofstream trace;
  if (!settings.trace.empty()) {
    // Asked before the stream is opened, because a failed ofstream does not say why; this gives a
    // code that WriteProblem can put into words.
    if (const int refused = host::StreamRefused(settings.trace); refused != 0) {
      std::fprintf(stderr, "trompelino: cannot write %s: %s\n",
                   host::Printable(settings.trace).c_str(), host::WriteProblem(refused).c_str());
      return host::kExitCannotStart;
    }
    // Binary keeps the line ends the same on every platform, and an older trace in the file is
    // dropped.
    trace.open(settings.trace, std::ios::binary | std::ios::trunc);
    if (!trace) {
      std::fprintf(stderr, "trompelino: cannot write %s\n",
                   host::Printable(settings.trace).c_str());
      return host::kExitCannotStart;
    }
  }
  host::WindowOptions window = WithSettingsFile(settings);
  window.screenshots = data.screenshots;

  // A replay runs on a copy of its data and is not recorded again; a game is always recorded.
  host::Session session;
  // From here on this also tells the two kinds of run apart: it holds a value just when a session
  // is replayed. Declared before the host, it is destroyed after it.
  std::optional<host::ReplayFolder> replayFolder;
  std::unique_ptr<host::SessionRecorder> recorder;
  // The file --submit sends. It is empty for a plain game until a kept session has really been
  // started.
  std::string sessionPath = settings.replay.empty() ? settings.record : settings.replay;
  bool keeping = false;  // the session is one of those the player's folder keeps
  if (!settings.replay.empty()) {
    // A session or data the replay cannot use is damaged input, whatever went wrong with it.
    try {
      // The third argument says whether the player chose the data, by --data or --mod. LoadSession
      // writes its own messages to std::cerr, so nothing is printed here when it refuses.
      if (!host::LoadSession(settings.replay, data.folders,
                             !settings.data.empty() || !settings.mod.empty(), settings.force,
                             session, std::cerr)) {
        return host::kExitBadInput;
      }
      // Made absolute before the replay's folder is set up, since the replay reads its data from
      // "." and a relative path could then mean another place.
      window.screenshots = std::filesystem::absolute(window.screenshots).string();
      replayFolder.emplace(session, data.folders);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "trompelino: %s\n", host::Printable(error.what()).c_str());
      return host::kExitBadInput;
    }
    data.folders = {"."};
    // The window host gets a pointer, not a copy. The session is declared above the host and so
    // outlives it.
    window.replay = &session;
  }

  // A replay gets the heap limit and the mouse driver of its recording, for with others the
  // program could take another course. A game gets the default limit and a driver, the same two
  // values DescribeData is given below; they must stay in step, or a recording would describe
  // another machine.
  host::StartMachine({replayFolder ? session.header.heapLimit : pc::kDefaultHeapLimit,
                      !replayFolder || session.header.mouseDriver, data.folders});
  host::WindowHost host(std::move(window));
  // Once the window shows its first frame: the data's digests take longer than opening it.
  if (settings.replay.empty() && !settings.record.empty()) {
    // Here the player asked for the file by name, so a failure is not caught as it is below: the
    // exception goes up to main and ends the run.
    recorder = std::make_unique<host::SessionRecorder>(
        settings.record, host::DescribeData(data.folders, pc::kDefaultHeapLimit, true, mod));
  } else if (settings.replay.empty() && !settings.noRecord) {
    // The kept sessions are a convenience: a folder they cannot be kept in does not stop the game.
    try {
      const std::string path = host::NewSessionPath(data.screenshots, std::time(nullptr));
      recorder = std::make_unique<host::SessionRecorder>(
          path, host::DescribeData(data.folders, pc::kDefaultHeapLimit, true, mod));
      // Set only once the recorder exists. If anything before this throws, sessionPath stays empty
      // and keeping false, and the game goes on unrecorded.
      sessionPath = path;
      keeping = true;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "trompelino: the session is not kept: %s\n",
                   host::Printable(error.what()).c_str());
    }
  }
  // What the run comes to, for the session kept or to compare with the one replayed.
  std::optional<host::OutcomeTally> tally;
  if (recorder || session.hasOutcome) tally.emplace();
  // The recorder gets a function instead of a value, because the outcome is not known yet:
  // whenever it asks, it is told what the tally has by then.
  if (recorder) recorder->OutcomeFrom([&](bool opened) { return tally->Outcome(opened); });
  // A null recorder or trace means that none is wanted.
  const host::RunEnd end =
      host::RunOnHost(host, RunProgram, recorder.get(), trace.is_open() ? &trace : nullptr,
                      [&host] { return host.Ended(); });
  // A session named by --record stays where the player put it. A kept one goes through
  // KeepSession, and the path that comes back is the one to send later.
  if (keeping && end.sessionWritten) {
    sessionPath = host::KeepSession(sessionPath, host::RecordsNow());
  }
  // A replay the player closed early is no other game.
  const bool otherOutcome = replayFolder && session.hasOutcome &&
                            (!host.Ended() || host.ReplayAtEnd()) &&
                            !(tally->Outcome(session.records.opened) == session.outcome);
  // This is reported without changing the program's exit code, but it matters in the fault case
  // below: a replay with another outcome does not count as having gone as recorded.
  if (otherOutcome) {
    std::fprintf(
        stderr,
        "trompelino: the replay became another game: it did not come to the session's outcome\n");
  }
  if (replayFolder && session.cutShort && host.ReplayAtEnd()) {
    // Microseconds to whole milliseconds, the rest dropped: 12345678 us gives 12345 ms.
    const uint64_t stopsAtMs = session.events.back().at.us / 1000;
    std::fprintf(stderr,
                 "trompelino: the session was cut short (its program was killed or crashed): "
                 "replayed as far as it was recorded, to %llu ms\n",
                 static_cast<unsigned long long>(stopsAtMs));
    host.ShowCutShort(settings.replay, stopsAtMs);
  }
  // A fault returns from here, so neither the last screen is kept nor a session sent after one.
  if (end.how == host::RunEnd::How::Fault) {
    std::fprintf(stderr, "trompelino: fault of the program: %s\n", end.fault.c_str());
    // A replay of a session that faulted here too went as recorded.
    if (replayFolder && !otherOutcome && session.events.back().reason == host::EndReason::Fault &&
        session.events.back().at == end.at) {
      // The fault is the expected end of this replay, at the same time as in the recording, and so
      // the run counts as a success.
      std::fprintf(stderr,
                   "trompelino: the program faulted where it faulted when it was recorded\n");
      return 0;
    }
    return host::kExitFailed;
  }
  // A run-time error is an end the program itself came to: it is explained, and its code still
  // becomes the exit code.
  if (!end.failedFile.empty()) {
    std::fprintf(stderr, "trompelino: the run-time error %d came while %s\n", end.code,
                 host::Printable(end.failedFile).c_str());
  }
  host.KeepLastScreen(end.code, end.failedFile);
  if (!settings.submit.empty() && recorder != nullptr) {
    // Destroying the recorder first makes sure it is done with the file before SubmitSession reads
    // it.
    recorder.reset();
    // A session that was not written in full is not sent. A replay has no recorder, so its path is
    // left as it is and the replayed session itself is sent.
    if (!end.sessionWritten) sessionPath.clear();
  }
  if (!settings.submit.empty()) {
    if (sessionPath.empty()) {
      std::fputs("trompelino: no session was kept to send\n", stderr);
    } else {
      // Flushed so that what was printed before comes out ahead of the messages about sending. How
      // the sending went does not enter the exit code.
      std::cout.flush();
      host::SubmitSession(settings.submit, sessionPath, std::cout, std::cerr);
    }
  }
  return end.code;
}

}  // namespace

int main(int argc, char** argv) {
  // Everything runs inside the try so that an exception unwinds through Play and the destructors
  // of the host, the recorder and the replay's folder run.
  try {
    Settings settings;
    std::string none;
    const host::CommandLine line = Options(settings);
    // Any other status is already the exit code of a run that ends here.
    if (const int status = host::ReadCommandLine(line, argc, argv, none, std::cout, std::cerr);
        status != host::kRun) {
      return status;
    }
    // The combinations are refused before any folder is read or file opened, so a wrong command
    // line changes nothing on the disk.
    if (!settings.record.empty() && settings.noRecord) {
      return host::RefuseCommandLine(line, "--record and --no-record exclude each other",
                                     std::cerr);
    }
    if (!settings.replay.empty() && (!settings.record.empty() || settings.noRecord)) {
      return host::RefuseCommandLine(line, "a replay is not recorded again", std::cerr);
    }
    if (!settings.submit.empty() && settings.noRecord) {
      return host::RefuseCommandLine(line, "--submit sends the session --no-record does not keep",
                                     std::cerr);
    }
    if (settings.replay.empty() && settings.force) {
      return host::RefuseCommandLine(line, "--force goes with --replay", std::cerr);
    }
    // Asked before --export and --import, and refused together with them, so OnPlayersFolder may
    // go by listSessions alone.
    if (settings.listSessions) {
      if (!settings.mod.empty() || !settings.replay.empty() || !settings.record.empty() ||
          settings.noRecord || !settings.submit.empty() || !settings.exportTo.empty() ||
          !settings.importFrom.empty()) {
        return host::RefuseCommandLine(line, "--sessions lists, and plays nothing", std::cerr);
      }
      return OnPlayersFolder(settings);
    }
    if (!settings.exportTo.empty() || !settings.importFrom.empty()) {
      // Refusing the pair here is what lets OnPlayersFolder take an empty exportTo for an import.
      if (!settings.exportTo.empty() && !settings.importFrom.empty()) {
        return host::RefuseCommandLine(line, "--export and --import exclude each other", std::cerr);
      }
      if (!settings.mod.empty() || !settings.replay.empty() || !settings.record.empty() ||
          !settings.submit.empty()) {
        return host::RefuseCommandLine(line, "--export and --import play nothing", std::cerr);
      }
      return OnPlayersFolder(settings);
    }
    if (settings.listMods) {
      if (!settings.mod.empty() || !settings.replay.empty() || !settings.record.empty() ||
          !settings.submit.empty() || settings.noRecord) {
        return host::RefuseCommandLine(line, "--mods lists the mods and plays nothing", std::cerr);
      }
      return ListMods(settings);
    }
    // Only a game or a replay gets this far; the listings and the tar options have returned above.
    host::CatchHangUp();
    return Play(settings);
  } catch (const pc::Fault& fault) {
    std::fprintf(stderr, "trompelino: fault of the program: %s\n", fault.what.c_str());
  } catch (const std::bad_alloc&) {
    // This handler must stand before the one for std::exception, from which bad_alloc derives, or
    // it would never be reached. The text is fixed, so printing it builds no string.
    std::fputs("trompelino: out of memory\n", stderr);
  } catch (const std::exception& error) {
    // No display, no window: nothing of the game has run.
    std::fprintf(stderr, "trompelino: %s\n", error.what());
  } catch (...) {
    // Without this an exception of any other type would end the process through std::terminate.
    std::fputs("trompelino: an unexpected failure\n", stderr);
  }
  // All the handlers above end here.
  return host::kExitFailed;
}
