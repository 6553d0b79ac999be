// The game in a web page: started by the page's script once the data and the player's folder
// are loaded. The page starts it with no words (a game, recorded as last-session.rec in the
// player's folder), with `--mod DIR` (the mod the page put in DIR, with its own high scores), or
// with `--replay FILE` (a session the page was given, played back on a copy of its data).
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "host/session/session_data.h"
#include "host/session/session_outcome.h"
#include "host/session/session_recorder.h"
#include "host/shared/data_folders.h"
#include "host/shared/input_layer.h"
#include "host/shared/launch.h"
#include "host/shared/mods.h"
#include "host/shared/printable.h"
#include "host/web/web_host.h"
#include "host/web/web_records.h"
#include "main/program.h"
#include "pc/pc.h"

EM_JS(void, PageEnded, (int code), { Module.ended(code); });
// What became of a replay (same, other, cut, refused), with the reason for a refused one.
EM_JS(void, PageReplayed, (const char* verdict, const char* why),
      { Module.replayed(UTF8ToString(verdict), UTF8ToString(why)); });
// The session just ended is complete in the player's folder.
EM_JS(void, PageSessionKept, (const char* path), { Module.sessionKept(UTF8ToString(path)); });
// The session so far, as if the game had been stopped where the page paused it.
EM_JS(void, PageSessionSoFar, (const char* text, size_t n),
      { Module.sessionSoFar(HEAPU8.slice(text, text + n)); });

namespace {

// What the replay came to, as the runner's replay judges it: the recorded end reached, the same
// outcome.
const char* ReplayVerdict(const host::Session& session, const host::RunEnd& end,
                          const host::WebHost& page, host::OutcomeTally& tally) {
  const host::SessionEvent& recorded = session.events.back();
  if (session.cutShort) return page.ReplayAtEnd() ? "cut" : "other";
  bool reached = false;
  if (end.how == host::RunEnd::How::Stopped && page.ReplayAtEnd()) {
    reached = recorded.reason == host::EndReason::Closed;
  } else if (end.how == host::RunEnd::How::Exit) {
    reached = recorded.reason == host::EndReason::Exit && recorded.exitCode == end.code;
  }
  if (!reached) return "other";
  if (session.hasOutcome && !(tally.Outcome(session.records.opened) == session.outcome)) {
    return "other";
  }
  return "same";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 3 ? argv[1] : "";
  const std::string given = argc >= 3 ? argv[2] : "";
  host::DataFolders data;
  // The player's folder over the game's: records.dat is written into the first.
  data.folders = {host::kPlayerFolder, host::kGameFolder};
  std::string problem;
  std::string modFolder;
  if (mode == "--mod" && !host::UseMod(given, data, modFolder, problem)) {
    std::fprintf(stderr, "trompelino: %s\n", problem.c_str());
    PageReplayed("refused", host::Printable(problem).c_str());
    PageEnded(2);
    return 2;
  }

  host::Session session;
  std::optional<host::ReplayFolder> replayFolder;
  if (mode == "--replay") {
    // The session is a stranger's file: the replay's own checks decide whether it plays.
    std::ostringstream why;
    try {
      if (!host::LoadSession(given, data.folders, false, false, session, why)) {
        PageReplayed("refused", why.str().c_str());
        PageEnded(2);
        return 2;
      }
      replayFolder.emplace(session, data.folders);
    } catch (const std::exception& error) {
      PageReplayed("refused", host::Printable(error.what()).c_str());
      PageEnded(2);
      return 2;
    }
    data.folders = {"."};
  }

  host::StartMachine({replayFolder ? session.header.heapLimit : pc::kDefaultHeapLimit,
                      !replayFolder || session.header.mouseDriver, data.folders});
  host::WatchRecords(replayFolder ? "" : data.folders.front());
  // Every game is kept, as the window keeps it; a page that cannot keep it still plays.
  const std::string sessionPath = std::string(host::kPlayerFolder) + "/" + host::kLastSessionName;
  std::unique_ptr<host::SessionRecorder> recorder;
  if (!replayFolder) {
    try {
      recorder = std::make_unique<host::SessionRecorder>(
          sessionPath, host::DescribeData(data.folders, pc::kDefaultHeapLimit, true, modFolder),
          host::SessionRecorder::Writing::ByHost);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "trompelino: the session is not kept: %s\n",
                   host::Printable(error.what()).c_str());
    }
  }
  host::OutcomeTally tally;
  if (recorder) recorder->OutcomeFrom([&](bool opened) { return tally.Outcome(opened); });
  host::WebHost page(recorder.get(), replayFolder ? &session : nullptr);
  if (recorder) {
    page.AtPause([&] {
      try {
        const std::string text =
            recorder->Snapshot(host::CurrentStamp(), tally.SoFar(recorder->RecordsOpened()));
        PageSessionSoFar(text.data(), text.size());
      } catch (const std::exception& error) {
        std::fprintf(stderr, "trompelino: %s\n", error.what());
      }
    });
  }
  const host::RunEnd end = host::RunOnHost(page, RunProgram, recorder.get());
  int code = end.code;
  if (end.how == host::RunEnd::How::Fault) {
    std::fprintf(stderr, "trompelino: fault of the program: %s\n", end.fault.c_str());
    code = 70;
  }
  page.ShowLast();
  if (recorder && end.sessionWritten) PageSessionKept(sessionPath.c_str());
  if (replayFolder) PageReplayed(ReplayVerdict(session, end, page, tally), "");
  PageEnded(code);
  return code;
}
