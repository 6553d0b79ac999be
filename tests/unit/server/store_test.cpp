// The store on SQLite in a folder of the test's own: what survives a restart, the queue and its
// claims, duplicates, and the order of a board.
#include "server/store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace server {
namespace {

// Milliseconds after which a claim may be taken over. The tests hand the store every time as a
// plain number, so none of them has to wait.
constexpr int64_t kStale = 1000;

// The verified flag keeps its default, and Finish records such an outcome as refused with this
// reason.
Outcome Refused(const std::string& reason) {
  Outcome o;
  o.reason = reason;
  return o;
}

// Gives each test an empty store in a folder of its own. Open may be called again in mid-test to
// act as a restart on the same file.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }
  void Open() {
    // The store refers to the database, so it is dropped before the database is replaced.
    store_.reset();
    db_ = OpenDatabase((folder_.Path() / "scores.db").string(), 1);
    store_ = std::make_unique<Store>(*db_);
    store_->Migrate();
  }
  // A new session, its digest made of its bytes.
  int64_t Add(const std::string& bytes, int64_t limit = 100) {
    // Equal bytes give equal digests, and the digest is what makes a submission a duplicate; the
    // bytes passed to Add must therefore be new in the test.
    const Submission s = store_->Submit("digest:" + bytes, bytes, "127.0.0.1", 0, limit);
    EXPECT_FALSE(s.duplicate);
    return s.id;
  }
  // A session claimed and finished at nowMs as verified with these scores and replay digest.
  int64_t Verified(const std::string& bytes, const std::vector<int>& scores, int64_t nowMs,
                   const std::string& levelset = "ls", std::string replay = "") {
    const int64_t id = Add(bytes);
    // Claim hands out the oldest waiting session, so this helper works just when no earlier one is
    // still queued; the next line checks that.
    const std::optional<Job> job = store_->Claim("w", nowMs, kStale);
    EXPECT_TRUE(job && job->id == id);
    Outcome o;
    o.verified = true;
    o.levelset = levelset;
    o.label = "label-" + levelset;
    // By default each session has a replay digest of its own. Passing the same one for two
    // sessions makes them the same game.
    o.replay = replay.empty() ? "replay:" + bytes : replay;
    for (size_t i = 0; i < scores.size(); ++i) {
      // The index becomes the game's number within the session, so {700, 100} gives game 0 with
      // 700 and game 1 with 100.
      o.scores.push_back({static_cast<int>(i), scores[i], "N" + bytes, "01", 10});
    }
    EXPECT_TRUE(store_->Finish(id, "w", o, nowMs));
    return id;
  }

  TempFolder folder_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<Store> store_;
};

TEST_F(StoreTest, SessionsAndBoardsSurviveARestartWithTheirBytesExact) {
  static constexpr char kBytes[] = "trompelino-session \0\xff\x80 end\r\n";
  // The length is given because the bytes hold a NUL, where a string built from the pointer alone
  // would stop; the 1 taken off is the literal's closing NUL. \xff and \x80 are not valid UTF-8,
  // so storing them as text could spoil them.
  const std::string bytes(kBytes, sizeof kBytes - 1);
  Verified("b", {500}, 10);
  const int64_t id = Add(bytes);
  Open();  // a second start migrates nothing again
  EXPECT_EQ(store_->SessionBytes(id), bytes);
  ASSERT_EQ(store_->Board("ls", 10).size(), 1u);
  EXPECT_EQ(store_->Board("ls", 10)[0].score.score, 500);
  // Migrate has now run twice on this file, yet the version table holds one row. Query results
  // come back as text, hence "1".
  db_->Transact(
      [](Connection& c) { EXPECT_EQ(c.Run("SELECT COUNT(*) FROM schema_version")[0][0], "1"); });
  EXPECT_EQ(store_->SessionBytes(id + 100), std::nullopt);
  EXPECT_EQ(store_->Status(id + 100), std::nullopt);
}

TEST_F(StoreTest, TheSameBytesAreOneSessionWhateverItsState) {
  const int64_t id = Add("one");
  Submission again = store_->Submit("digest:one", "one", "10.0.0.2", 5, 100);
  EXPECT_TRUE(again.duplicate);
  EXPECT_EQ(again.id, id);
  EXPECT_EQ(again.state, State::Queued);
  ASSERT_TRUE(store_->Claim("w", 0, kStale));
  ASSERT_TRUE(store_->Finish(id, "w", Refused("no end"), 1));
  again = store_->Submit("digest:one", "one", "10.0.0.3", 6, 100);
  EXPECT_TRUE(again.duplicate);
  EXPECT_EQ(again.state, State::Refused);
  // A duplicate is never queued again: the queue is empty.
  EXPECT_FALSE(store_->Claim("w", 10, kStale));
  const std::vector<std::string> events = store_->Status(id)->events;
  // The submission, the repeat, the claim, the refusal and the second repeat each leave one event,
  // in that order.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[1], "submitted again from 10.0.0.2");
  EXPECT_EQ(events[3], "refused: no end");
}

TEST_F(StoreTest, TheQueueGoesOldestFirstEachSessionToOneVerifier) {
  const int64_t a = Add("a"), b = Add("b"), c = Add("c");
  std::vector<int64_t> claimed;
  // Four claims for three sessions: the last finds nothing, because a claim made at the same
  // moment is not stale.
  for (const char* worker : {"w1", "w2", "w1", "w2"}) {
    if (const std::optional<Job> job = store_->Claim(worker, 100, kStale)) {
      claimed.push_back(job->id);
      EXPECT_EQ(job->attempts, 1);
    }
  }
  EXPECT_EQ(claimed, (std::vector<int64_t>{a, b, c}));
  EXPECT_EQ(store_->Status(b)->state, State::Verifying);
}

TEST_F(StoreTest, AStaleClaimIsTakenAgainAndTheFirstVerifierCannotFinishIt) {
  const int64_t id = Add("a");
  ASSERT_TRUE(store_->Claim("gone", 100, kStale));
  // The claim was made at 100. At 1099 it is 999 old and still holds; at 1101 it is 1001 old and
  // may be taken over.
  EXPECT_FALSE(store_->Claim("next", 100 + kStale - 1, kStale)) << "not stale yet";
  const std::optional<Job> again = store_->Claim("next", 100 + kStale + 1, kStale);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, id);
  // Attempts count claims, so the one that came to nothing is included.
  EXPECT_EQ(again->attempts, 2);
  EXPECT_EQ(again->bytes, "a");
  Outcome late;
  late.verified = true;
  late.levelset = "ls";
  late.scores = {{0, 9999, "LATE", "01", 1}};
  // The claim now belongs to "next", so a result from "gone" is turned down whole and its 9999
  // does not reach the board.
  EXPECT_FALSE(store_->Finish(id, "gone", late, 2000));
  store_->Release(id, "gone", "broken", 2000);  // nor give it back
  EXPECT_EQ(store_->Status(id)->state, State::Verifying);
  EXPECT_TRUE(store_->Board("ls", 10).empty());
  EXPECT_TRUE(store_->Finish(id, "next", Refused("no end"), 2000));
  // Once finished, a session takes no further result, even from the verifier that finished it; the
  // first reason stands.
  EXPECT_FALSE(store_->Finish(id, "next", late, 2001)) << "finished once";
  EXPECT_EQ(store_->Status(id)->reason, "no end");
}

TEST_F(StoreTest, AReleasedSessionIsQueuedAgainAndCountsItsAttempts) {
  const int64_t id = Add("a");
  ASSERT_TRUE(store_->Claim("w", 0, kStale));
  store_->Release(id, "w", "the runner is missing", 1);
  EXPECT_EQ(store_->Status(id)->state, State::Queued);
  // A released session can be claimed at once, without the wait that a stale claim needs.
  const std::optional<Job> job = store_->Claim("w", 2, kStale);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->attempts, 2);
  EXPECT_EQ(store_->Status(id)->events[2], "queued again: the runner is missing");
}

TEST_F(StoreTest, AFullQueueRefusesNewSessionsButNotDuplicates) {
  // The limit comes with each submission and is compared with the sessions waiting at that moment.
  // Two of two are now taken.
  Add("a", 2);
  Add("b", 2);
  EXPECT_THROW(store_->Submit("digest:c", "c", "x", 0, 2), QueueFull);
  EXPECT_TRUE(store_->Submit("digest:a", "a", "x", 0, 2).duplicate);
  // A session in verification still waits; one finished makes room.
  const std::optional<Job> job = store_->Claim("w", 0, kStale);
  // One queued and one in verification still make two. After the Finish below just one waits, and
  // "c" gets in.
  EXPECT_THROW(store_->Submit("digest:c", "c", "x", 0, 2), QueueFull);
  ASSERT_TRUE(store_->Finish(job->id, "w", Refused("r"), 1));
  EXPECT_FALSE(store_->Submit("digest:c", "c", "x", 0, 2).duplicate);
}

TEST_F(StoreTest, ABoardRanksByScoreThenEarlierVerification) {
  // bytes, scores of its games, when it was verified
  const int64_t late = Verified("late", {700}, 300);
  const int64_t early = Verified("early", {700, 100}, 200);
  const int64_t best = Verified("best", {900}, 400);
  Verified("other", {5000}, 100, "another-levelset");
  const std::vector<BoardEntry> board = store_->Board("ls", 10);
  std::vector<std::pair<int64_t, int>> got;
  for (const BoardEntry& e : board) got.emplace_back(e.session, e.score.score);
  // A session has one line for each of its games, so "early" appears twice; its 700 stands above
  // that of "late" because 200 is before 300.
  EXPECT_EQ(got, (std::vector<std::pair<int64_t, int>>{
                     {best, 900}, {early, 700}, {late, 700}, {early, 100}}));
  EXPECT_EQ(board[1].verifiedMs, 200);
  EXPECT_EQ(board[3].score.game, 1);
  EXPECT_EQ(store_->Board("ls", 2).size(), 2u);
  EXPECT_TRUE(store_->Board("unknown", 10).empty());

  const std::vector<BoardSummary> boards = store_->Boards(10);
  ASSERT_EQ(boards.size(), 2u);
  // Four games against one put "ls" first, although the other board has the higher best score.
  EXPECT_EQ(boards[0].levelset, "ls");  // the busiest first
  EXPECT_EQ(boards[0].games, 4);
  EXPECT_EQ(boards[0].best, 900);
  EXPECT_EQ(boards[0].label, "label-ls");
  EXPECT_EQ(boards[1].best, 5000);
  EXPECT_EQ(store_->Label("another-levelset"), "label-another-levelset");
}

TEST_F(StoreTest, AGameVerifiedInOtherBytesCountsOnce) {
  const int64_t first = Verified("v1", {670}, 10, "ls", "final-state");
  const int64_t second = Verified("v2", {670}, 20, "ls", "final-state");
  Verified("v3", {670}, 30, "other-ls", "final-state");  // another level set is another game
  ASSERT_EQ(store_->Board("ls", 10).size(), 1u);
  EXPECT_EQ(store_->Board("ls", 10)[0].session, first);
  const std::optional<SessionStatus> s = store_->Status(second);
  // The second session is verified all the same, but it has no scores and its reason names the
  // session that counted. The board therefore shows the game once, under the first.
  EXPECT_EQ(s->state, State::Verified);
  EXPECT_TRUE(s->scores.empty());
  EXPECT_EQ(s->reason, "the same game as session " + std::to_string(first) + ", counted once");
  EXPECT_EQ(store_->Board("other-ls", 10).size(), 1u);
}

TEST_F(StoreTest, ACopyKeepsEverySessionAsItWasAndNumbersOnFromThere) {
  const int64_t castle = Verified("castle", {670, 30}, 10);
  // This is the digest Verified made by default for "castle", which makes the two the same game.
  Verified("again", {670}, 20, "ls", "replay:castle");  // counted once
  const int64_t queued = Add("waiting");
  store_->Note(queued, "a remark", 30);

  const TempFolder other;
  const std::unique_ptr<Database> db = OpenDatabase((other.Path() / "moved.db").string(), 1);
  Store moved(*db);
  moved.Migrate();
  // All three sessions are copied, whatever their state: one with scores, one counted once and one
  // still queued.
  EXPECT_EQ(moved.CopyFrom(*store_), 3);
  // The three were added one after another, so their ids run without a gap from castle to queued,
  // and the copy must keep the same numbers.
  for (int64_t id = castle; id <= queued; ++id) {
    const std::optional<SessionStatus> was = store_->Status(id), is = moved.Status(id);
    ASSERT_TRUE(is);
    EXPECT_EQ(is->state, was->state);
    EXPECT_EQ(is->reason, was->reason);
    EXPECT_EQ(is->events, was->events);
    EXPECT_EQ(is->scores.size(), was->scores.size());
    EXPECT_EQ(moved.SessionBytes(id), store_->SessionBytes(id));
  }
  std::vector<std::pair<int64_t, int>> board;
  for (const BoardEntry& e : moved.Board("ls", 10)) board.emplace_back(e.session, e.score.score);
  EXPECT_EQ(board, (std::vector<std::pair<int64_t, int>>{{castle, 670}, {castle, 30}}));
  EXPECT_EQ(moved.Label("ls"), "label-ls");
  // Its queue goes on, the next number after the copied ones, the copied games known.
  EXPECT_EQ(moved.Claim("w", 40, kStale)->id, queued);
  // Had the numbering started afresh, the new session would clash with a copied id.
  EXPECT_EQ(moved.Submit("digest:new", "new", "x", 50, 100).id, queued + 1);
  EXPECT_TRUE(moved.Submit("digest:castle", "castle", "x", 50, 100).duplicate);
  // Copying into a store that already has sessions throws. The session submitted after the first
  // copy must still be there, queued, as the last check shows.
  EXPECT_THROW(moved.CopyFrom(*store_), std::runtime_error) << "a second copy over the first";
  EXPECT_EQ(moved.Status(queued + 1)->state, State::Queued);
}

}  // namespace
}  // namespace server
