// The sessions the window keeps: a new one named by its date, kept or dropped by what its run
// came to, the last ones kept and those of high scores never dropped, and the list of them.
#include "host/session/kept_sessions.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/session/session.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a temporary folder of its own with an empty sessions folder in it, and sets the
// time zone to UTC until the test is over. The helpers build a session as a run leaves it, write
// it under a chosen name and list what is there afterwards, so a test checks both the path the
// host returns and the files that remain.
class KeptSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X's in place, so the pattern has to be a
    // writable string.
    std::string pattern = (fs::temp_directory_path() / "trompelino-kept-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Symbolic links in the system's temporary path are resolved here, so the paths the tests
    // expect are the folder's real ones.
    dir = fs::canonical(pattern);
    sessions = dir / host::kSessionsFolder;
    fs::create_directory(sessions);
    // Names are in local time: the tests' in UTC.
    const char* tz = std::getenv("TZ");
    // Copied at once: the setenv below may invalidate the pointer getenv gave.
    if (tz != nullptr) oldTz = tz;
    // Kept apart from the value, since an unset TZ and an empty one are different things to
    // restore.
    hadTz = tz != nullptr;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  // The zone belongs to the whole process, so it is put back as it was, unset included, and tzset
  // makes the C library read it again.
  void TearDown() override {
    fs::remove_all(dir);
    if (hadTz) {
      ::setenv("TZ", oldTz.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

  // A session as a run of the window leaves it.
  static host::Session Run(std::vector<int32_t> scores, host::EndReason reason, int code = 0) {
    host::Session s;
    s.header.program = "1.0";
    s.header.heapLimit = 524288;
    s.header.folders = {"/data"};
    // The table's bytes at the start are {1, 2}. A table of {1, 2} given to KeepSession afterwards
    // thus means that the run changed nothing in it.
    s.records = {.opened = true, .at = {14286, 0}, .error = 0, .readable = true, .bytes = {1, 2}};
    s.events = {
        {.at = {0, 0}, .kind = host::EventKind::Key, .character = 13, .scan = 28},
        {.at = {90000, 0}, .kind = host::EventKind::End, .reason = reason, .exitCode = code}};
    s.hasOutcome = true;
    // No scores stands for a run in which no game was played, so it has no frames either.
    s.outcome.frames = scores.empty() ? 0 : 700;
    s.outcome.scores = std::move(scores);
    return s;
  }

  fs::path Write(const std::string& name, const std::string& text) const {
    const fs::path path = sessions / name;
    // The stream is a temporary, closed at the end of this statement, so the whole text is in the
    // file before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path Write(const std::string& name, const host::Session& s) const {
    return Write(name, host::SessionText(s));
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(sessions)) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is walked in no set order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The high-score table as it is found after a run, to be set against the one the session
  // recorded at its start.
  static host::RecordsStart Table(std::vector<uint8_t> bytes) {
    return {.opened = true, .at = {}, .error = 0, .readable = true, .bytes = std::move(bytes)};
  }

  fs::path dir, sessions;
  std::string oldTz;
  bool hadTz = false;
};

TEST_F(KeptSessions, ANewOneIsNamedByItsDateAndTakesNoOthersName) {
  const std::time_t when = 1798265545;  // 2026-12-26 06:12:25 UTC
  const std::string first = host::NewSessionPath(dir.string(), when);
  EXPECT_EQ(first, (sessions / "2026-12-26-061225.rec").string());
  // An empty file is enough to take a name: it is the name that counts here, not the contents.
  Write("2026-12-26-061225.rec", "");
  EXPECT_EQ(host::NewSessionPath(dir.string(), when),
            (sessions / "2026-12-26-061225-2.rec").string());
  // The number 2 is taken even though no "-2.rec" exists, because the same session kept as a high
  // score has a longer name. The next one is therefore 3.
  Write("2026-12-26-061225-2-high-score.rec", "");
  EXPECT_EQ(host::NewSessionPath(dir.string(), when),
            (sessions / "2026-12-26-061225-3.rec").string());

  // Made when missing; a link in its place would have them written elsewhere.
  fs::remove_all(sessions);
  // With the folder gone no name is taken, so the first one comes back, and asking for it has made
  // the folder again.
  EXPECT_EQ(host::NewSessionPath(dir.string(), when), first);
  EXPECT_TRUE(fs::is_directory(sessions));
  fs::remove_all(sessions);
  fs::create_directory(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", sessions);
  EXPECT_THROW(host::NewSessionPath(dir.string(), when), std::runtime_error);
}

TEST_F(KeptSessions, WhatARunCameToDecidesItsKeeping) {
  using host::EndReason;
  // Each run starts with the table {1, 2}. Without a score, a close or an exit with code 0 is
  // dropped, while code 100 or a fault is kept. With a score it is kept, and the name gains
  // "-high-score" when the table differs afterwards, as {7, 7} does.
  const struct {
    const char* label;
    host::Session run;
    std::vector<uint8_t> tableAfter;
    const char* kept;  // what follows its date in its name afterwards; null: removed
  } cases[] = {
      {"only opened and closed at the notice", Run({}, EndReason::Closed), {1, 2}, nullptr},
      {"left from the menu without a game", Run({}, EndReason::Exit, 0), {1, 2}, nullptr},
      {"a run-time error before any game", Run({}, EndReason::Exit, 100), {1, 2}, ".rec"},
      {"a fault of the program", Run({}, EndReason::Fault), {1, 2}, ".rec"},
      {"a game not among the best", Run({120}, EndReason::Exit, 0), {1, 2}, ".rec"},
      {"a game that entered the table",
       Run({120, 9000}, EndReason::Closed),
       {7, 7},
       "-high-score.rec"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path path = Write("2026-12-26-061225.rec", c.run);
    // The result is the path under which the session now lies, which may be a new name, or an
    // empty string when it was removed.
    const std::string kept = host::KeepSession(path.string(), Table(c.tableAfter));
    const std::string expected =
        c.kept == nullptr ? "" : (sessions / (std::string("2026-12-26-061225") + c.kept)).string();
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(Names(), expected.empty() ? std::vector<std::string>{}
                                        : std::vector<std::string>{fs::path(expected).filename()});
    // Each case starts from an empty folder; a file left by the one before would show up in Names.
    fs::remove_all(sessions);
    fs::create_directory(sessions);
  }
}

TEST_F(KeptSessions, ACutShortOneIsKeptAsItIs) {
  std::string text = host::SessionText(Run({}, host::EndReason::Closed));
  // Everything from the end event on is cut away, as if the run had stopped while recording.
  // Whole, this same session would be removed, being closed without a game; without its end it
  // must stay.
  text.erase(text.find("90000 end"));
  const fs::path path = Write("2026-12-26-061225.rec", text);
  EXPECT_EQ(host::KeepSession(path.string(), Table({1, 2})), path.string());
  EXPECT_EQ(Names(), std::vector<std::string>{"2026-12-26-061225.rec"});
}

TEST_F(KeptSessions, TheLastOnesAreKeptAndHighScoresNeverDropped) {
  // Twelve old games, two of them high scores, a file of the player's own, then a new game.
  for (int day = 1; day <= 12; ++day) {
    char name[64];
    // Days 1 and 5 become high scores, which leaves ten plain sessions. The zero-padded day makes
    // the order of the names the order of the dates.
    std::snprintf(name, sizeof name, "2026-11-%02d-200000%s.rec", day,
                  day == 1 || day == 5 ? "-high-score" : "");
    Write(name, Run({50}, host::EndReason::Exit));
  }
  // This name has no date, so the file neither counts among the ten nor may be dropped.
  Write("best-game.rec", Run({50}, host::EndReason::Exit));
  const fs::path path = Write("2026-12-26-061225.rec", Run({80}, host::EndReason::Exit));
  // The new session makes eleven plain ones, one over the ten kept, so the oldest plain one, of 2
  // November, goes. That of 1 November is older but a high score, and stays.
  EXPECT_EQ(host::KeepSession(path.string(), Table({1, 2})), path.string());
  std::vector<std::string> expected = {"2026-11-01-200000-high-score.rec",
                                       "2026-11-05-200000-high-score.rec"};
  for (int day = 3; day <= 12; ++day) {
    if (day == 5) continue;
    char name[64];
    std::snprintf(name, sizeof name, "2026-11-%02d-200000.rec", day);
    expected.push_back(name);
  }
  expected.push_back("2026-12-26-061225.rec");
  expected.push_back("best-game.rec");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(), expected);  // ten plain ones: the 3rd to the 12th but the 5th, and the new
}

TEST_F(KeptSessions, TheListSaysWhenHowWhatAndWhere) {
  std::ostringstream empty;
  host::ListSessions(dir.string(), empty);
  EXPECT_EQ(empty.str(), "No session is kept in " + sessions.string() + ".\n");

  // A session played with a mod has the last part of the mod's folder shown after its scores, here
  // "pack".
  host::Session mod = Run({4100}, host::EndReason::Exit, 0);
  mod.header.mod = "/home/ana/pack";
  Write("2026-12-25-193000-high-score.rec", mod);
  Write("2026-12-26-061225.rec", Run({120, 30}, host::EndReason::Closed));
  // A file that cannot be read as a session is still listed, as damaged and without scores; its
  // date can only come from its name.
  Write("2026-12-26-071500.rec", "trompelino-session 9\n");
  // Has no session's name, so the list below leaves it out.
  Write("notes.txt", "not a session");
  std::ostringstream out;
  host::ListSessions(dir.string(), out);
  const std::string s = sessions.string() + "/";
  EXPECT_EQ(out.str(),
            "date                 end        scores            high score  session\n"
            "2026-12-25 19:30:00  exit 0     4100 (mod pack)   yes         " +
                s +
                "2026-12-25-193000-high-score.rec\n"
                "2026-12-26 06:12:25  closed     120,30            no          " +
                s +
                "2026-12-26-061225.rec\n"
                "2026-12-26 07:15:00  damaged    -                 no          " +
                s +
                "2026-12-26-071500.rec\n"
                "trompelino --replay SESSION plays one back.\n");
}

}  // namespace
