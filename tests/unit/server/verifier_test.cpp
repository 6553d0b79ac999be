// The verdict on a session from what the runner answered, with a stand-in runner: a script that
// answers what each data folder holds (answer.json, status, and what it should do besides), and
// notes each run. Then the pool: a verified session on the board, a broken runner given up on.
#include "server/verifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/pool.h"
#include "temp_folder.h"

namespace server {
namespace {

namespace fs = std::filesystem;

// The temporary stream is flushed and closed at the end of the statement, so a file is complete
// before the next step reads it or, for the script, runs it.
void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// A file that does not exist reads as an empty string: the unopened stream gives no characters and
// nothing throws, so Runs returns "" when no run was noted.
std::string Read(const fs::path& file) {
  std::ostringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  return text.str();
}

class VerifierTest : public ::testing::Test {
 protected:
  VerifierTest() {
    runner_ = folder_.Path() / "runner";
    // The run is noted before anything that can hang or kill the script, so a run cut short is
    // counted too. Arguments go by position: the second is the data folder, the fourth the machine
    // time. session.rec is a bare name, so the script has to be started in the folder that holds
    // it. An empty "sleep" file is enough to make it wait, while "signal" holds the name of the
    // signal it sends itself.
    Write(runner_,
          "#!/bin/sh\n"
          "echo \"$(basename \"$2\") $4 $(cat session.rec)\" >> " +
              (folder_.Path() / "runs").string() +
              "\n"
              "[ -f \"$2/sleep\" ] && sleep 5\n"
              "[ -f \"$2/signal\" ] && kill -$(cat \"$2/signal\") $$\n"
              "[ -f \"$2/stderr\" ] && cat \"$2/stderr\" >&2\n"
              "cat \"$2/answer.json\"\n"
              "exit $(cat \"$2/status\")\n");
    // The stream creates the file without execute permission, and the script could not be started
    // without it.
    fs::permissions(runner_, fs::perms::owner_all);
  }
  // A data folder whose runs answer json with status, and more files as given.
  DataSource Source(const std::string& name, const std::string& json, int status,
                    const std::vector<std::pair<std::string, std::string>>& more = {}) {
    const fs::path dir = folder_.Path() / "sources" / name;
    fs::create_directories(dir);
    Write(dir / "answer.json", json);
    Write(dir / "status", std::to_string(status));
    for (const auto& [file, text] : more) Write(dir / file, text);
    return {dir, {}, name};
  }
  Verifier Make(const std::vector<DataSource>& sources, const fs::path& runner = {}) {
    // Each verifier gets a work folder of its own (work1, work2, ...), so the data sets copied for
    // one cannot mix with those of another in the same test.
    const fs::path work = folder_.Path() / ("work" + std::to_string(++works_));
    fs::create_directories(work);
    VerifierConfig config;
    config.runner = (runner.empty() ? runner_ : runner).string();
    config.sets = CopyDataSets(sources, work);
    config.work = work;
    // Must stay below the 5 s the script sleeps, or the "out of time" case would end with an
    // ordinary answer. Both limits set here show up in the expected reasons: 1 s, and 64 << 20
    // bytes as 64 MiB.
    config.limits.realSeconds = 1;
    config.limits.memoryBytes = 64 << 20;
    config.machineMs = 5000;
    return Verifier(config);
  }
  // The runs noted since the last call: "data-set machine-ms session", one a line.
  std::string Runs() {
    const std::string runs = Read(folder_.Path() / "runs");
    // Starts the next call from nothing, so a loop over cases sees just the runs of its own case.
    fs::remove(folder_.Path() / "runs");
    return runs;
  }

  TempFolder folder_;
  fs::path runner_;
  int works_ = 0;
};

// The answer that sends a session on to the next data set. It still names the level set, "L", the
// same one the verifying answers name.
const std::string kOtherData =
    R"({"verdict":"refused","levelset":"L","differing_files":["bola.spr","trompe.lev"]})";

TEST_F(VerifierTest, WhatARunnerAnswersIsTheVerdict) {
  // In the first case the game at index 1 is unfinished and gets no score, yet the others keep
  // their places in the answer: 0, 2 and 3. A null name becomes "", the carriage return after ANA
  // is dropped, and the levels are joined by a space. A session without a finished game is still
  // verified, but with a reason. Status 1 gives the runner's reason as it is, status 2 puts
  // "damaged: " before it.
  struct Case {
    const char* what;
    std::string json;
    int status;
    std::vector<std::pair<std::string, std::string>> more;
    bool verified;
    std::string reason;
    std::vector<Score> scores;
  } cases[] = {
      {"finished games on the board, in their places",
       R"({"levelset":"L","state":"S","games":[)"
       R"({"score":670,"finished":true,"name":"CASTIL","levels":["01","02"],"frames":900},)"
       R"({"score":30,"finished":false,"name":null,"levels":["01"],"frames":5},)"
       R"({"score":50,"finished":true,"name":null,"levels":["03"],"frames":7},)"
       R"({"score":40,"finished":true,"name":"ANA\r","levels":["01"],"frames":6}]})",
       0,
       {},
       true,
       "",
       {{0, 670, "CASTIL", "01 02", 900}, {2, 50, "", "03", 7}, {3, 40, "ANA", "01", 6}}},
      {"no game ended",
       R"({"levelset":"L","state":"S","games":[]})",
       0,
       {},
       true,
       "no game in it was played to its end",
       {}},
      {"a replay short of its end",
       R"({"levelset":"L","reason":"the replay ended early"})",
       1,
       {},
       false,
       "the replay ended early",
       {}},
      {"a damaged file",
       R"({"reason":"line 3: not a number"})",
       2,
       {},
       false,
       "damaged: line 3: not a number",
       {}},
      {"other data",
       kOtherData,
       1,
       {},
       false,
       "not a known level set: recorded on other data (bola.spr, trompe.lev)",
       {}},
      {"out of memory",
       "{}",
       1,
       {{"stderr", "trompelino-script: out of memory\n"}},
       false,
       "the replay needed more than 64 MiB",
       {}},
      {"out of time", "{}", 0, {{"sleep", ""}}, false, "the replay took more than 1 s", {}},
      {"out of processor time",
       "{}",
       0,
       {{"signal", "XCPU"}},
       false,
       "the replay took more than 60 s of processor time",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Verifier verifier = Make({Source(c.what, c.json, c.status, c.more)});
    const Outcome o = verifier.Verify("the session");
    EXPECT_EQ(o.verified, c.verified);
    EXPECT_EQ(o.reason, c.reason);
    // Fatal, because the loop below indexes both lists by the expected size.
    ASSERT_EQ(o.scores.size(), c.scores.size());
    for (size_t i = 0; i < c.scores.size(); ++i) {
      EXPECT_EQ(o.scores[i].game, c.scores[i].game);
      EXPECT_EQ(o.scores[i].score, c.scores[i].score);
      EXPECT_EQ(o.scores[i].name, c.scores[i].name);
      EXPECT_EQ(o.scores[i].levels, c.scores[i].levels);
      EXPECT_EQ(o.scores[i].frames, c.scores[i].frames);
    }
    // The replay comes from "state" in the answer, the label from the name of the data source that
    // verified it.
    if (c.verified) {
      EXPECT_EQ(o.replay, "S");
      EXPECT_EQ(o.label, c.what);
    }
    // One run for each verdict: an overrun or a refusal is not tried again. The 0 is the folder
    // name of the copied data set, its position in the list given to Make.
    EXPECT_EQ(Runs(), "0 5000 the session\n");
  }
}

TEST_F(VerifierTest, TheServersOwnFailuresAreNoVerdict) {
  // These say nothing about the session, so Verify has to throw instead of returning a refusal
  // that would be held against the player.
  struct Case {
    const char* what;
    std::string json;
    int status;
    std::vector<std::pair<std::string, std::string>> more;
  } cases[] = {
      {"no JSON", "Segmentation fault", 0, {}},
      {"an exit status it never gives", "{}", 3, {}},
      {"a crash", "{}", 0, {{"signal", "SEGV"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Verifier verifier = Make({Source(c.what, c.json, c.status, c.more)});
    EXPECT_THROW(verifier.Verify("s"), VerifierFailed);
  }
  Verifier missing = Make({Source("any", "{}", 0)}, folder_.Path() / "no-runner");
  EXPECT_THROW(missing.Verify("s"), VerifierFailed);
}

TEST_F(VerifierTest, ASessionFindsItsLevelSetAndTheNextGoesThereFirst) {
  const std::string verified = R"({"levelset":"L","state":"S","games":[]})";
  // All four answers name the level set "L", but a and b refuse it as recorded on other data. d
  // would verify it too, so a run on it would show that the search went on too long.
  Verifier verifier = Make({Source("a", kOtherData, 1), Source("b", kOtherData, 1),
                            Source("c", verified, 0), Source("d", verified, 0)});
  EXPECT_EQ(verifier.Verify("one").label, "c");
  EXPECT_EQ(Runs(), "0 5000 one\n1 5000 one\n2 5000 one\n");
  EXPECT_EQ(verifier.Verify("two").label, "c");
  // Set 0 is still asked first, but then set 2, which verified the session before, is tried at
  // once and set 1 is skipped.
  EXPECT_EQ(Runs(), "0 5000 two\n2 5000 two\n");
}

TEST_F(VerifierTest, ThePoolBoardsAVerifiedSessionAndGivesUpOnABrokenRunner) {
  // Declared before the database, so the folder is removed after the database object is gone.
  const TempFolder data;
  std::unique_ptr<Database> db = OpenDatabase((data.Path() / "scores.db").string(), 1);
  Store store(*db);
  store.Migrate();
  // Polls for about 10 s at most, then returns the status whatever it is, so a pool that stalls
  // fails the checks below instead of hanging the test.
  const auto until = [&](int64_t id, State state) {
    for (int i = 0; i < 1000 && store.Status(id)->state != state; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return *store.Status(id);
  };
  const PoolConfig config{1, "test", 10, 600000, 3};

  Verifier broken = Make({Source("x", "{}", 0)}, folder_.Path() / "no-runner");
  const int64_t first = store.Submit("d1", "s1", "a", NowMs(), 10).id;
  {
    // The block ends this pool before the second session is submitted; otherwise the broken
    // verifier could take that one as well.
    Pool pool(store, broken, config);
    pool.Wake();
    const SessionStatus s = until(first, State::Refused);
    EXPECT_EQ(s.reason, "the verifier failed on it 3 times");
    ASSERT_EQ(s.events.size(), 9u);  // received, then three times verifying and queued again
    EXPECT_EQ(s.events[1], "verifying (test/0, attempt 1)");
    // Just the beginning is compared, as more text may follow the status. 127 is also what a shell
    // returns for a command it cannot find.
    EXPECT_TRUE(s.events[2].starts_with("queued again: the runner gave no verdict (status 127)"))
        << s.events[2];
    EXPECT_EQ(s.events[8], "refused: the verifier failed on it 3 times");
  }

  Verifier working = Make({Source(
      "y", R"({"levelset":"L","state":"S","games":[{"score":9,"finished":true,"name":"YO"}]})",
      0)});
  const int64_t second = store.Submit("d2", "s2", "a", NowMs(), 10).id;
  Pool pool(store, working, config);
  pool.Wake();
  EXPECT_EQ(until(second, State::Verified).label, "y");
  // One row, from the second session: the refused one left nothing on the board. The answer has
  // neither "levels" nor "frames", and the game is boarded without them.
  ASSERT_EQ(store.Board("L", 10).size(), 1u);
  EXPECT_EQ(store.Board("L", 10)[0].score.name, "YO");
}

}  // namespace
}  // namespace server
