// What the score server keeps: the sessions submitted, the queue of those waiting for their
// verdict, the scores of the verified ones by level set, and what happened to each submission.
// The same in SQLite and PostgreSQL; every call is one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/database.h"

namespace server {

enum class State { Queued, Verifying, Verified, Refused };
const char* StateName(State state);

struct Submission {
  int64_t id = 0;
  bool duplicate = false;  // the same bytes were submitted before: this is their session
  State state = State::Queued;
};

// Thrown by Submit when the queue holds its limit.
struct QueueFull : std::runtime_error {
  QueueFull() : std::runtime_error("the queue is full") {}
};

struct Job {
  int64_t id = 0;
  int attempts = 0;  // this claim included
  std::string bytes;
};

// One finished game of a verified session, as its replay scored it.
struct Score {
  int game = 0;  // its place in the session, from 0
  int score = 0;
  std::string name;
  std::string levels;  // the levels it reached, "04 05"
  int64_t frames = 0;
};

struct Outcome {
  bool verified = false;
  std::string reason;    // why not, or a remark
  std::string levelset;  // empty when unknown
  std::string label;     // the name the server knows the level set by
  std::string verdict;   // the verifier's JSON, when there was one
  std::string replay;    // the digest of the machine as the replay left it
  std::vector<Score> scores;
};

struct BoardEntry {
  int64_t session = 0;
  Score score;
  int64_t verifiedMs = 0;
};

struct BoardSummary {
  std::string levelset, label;
  int64_t games = 0;
  int best = 0;
};

struct SessionStatus {
  int64_t id = 0;
  State state = State::Queued;
  int64_t size = 0;
  int64_t receivedMs = 0;
  std::string reason, levelset, label, verdict;
  std::vector<Score> scores;
  std::vector<std::string> events;
};

class Store {
 public:
  explicit Store(Database& db) : db_(db) {}

  // Called once at start by every process: brings the schema up to date (one process at a
  // time on PostgreSQL).
  void Migrate();

  // A session's bytes with their SHA-256: queued, or the session of the same bytes. Throws
  // QueueFull when queueLimit sessions wait already.
  Submission Submit(const std::string& digest, const std::string& bytes, const std::string& address,
                    int64_t nowMs, int64_t queueLimit);
  // The oldest queued session, or one whose claim is older than staleMs (its verifier gone),
  // claimed for worker; rows other processes hold are skipped.
  std::optional<Job> Claim(const std::string& worker, int64_t nowMs, int64_t staleMs);
  // The verdict on a claimed session. False when worker no longer holds it (the claim went
  // stale and another took it): nothing is written then. A verified session whose replay ended
  // in the very state of one verified before (the same game in other bytes: another version of
  // the file, another folder named in it) puts nothing on the board again.
  bool Finish(int64_t id, const std::string& worker, const Outcome& outcome, int64_t nowMs);
  // A claimed session given back to the queue, the verifier having failed rather than it.
  void Release(int64_t id, const std::string& worker, const std::string& why, int64_t nowMs);

  std::optional<std::string> SessionBytes(int64_t id);
  std::optional<SessionStatus> Status(int64_t id);
  std::vector<BoardEntry> Board(const std::string& levelset, int limit);
  std::vector<BoardSummary> Boards(int limit);
  // The name the server knows a level set by, or "".
  std::string Label(const std::string& levelset);
  void Note(int64_t id, const std::string& event, int64_t nowMs);

  // Everything another store keeps (an SQLite server's file, moving to PostgreSQL): its sessions
  // under their own numbers with their states, verdicts, scores and events, in one transaction,
  // so that nothing is verified again and the boards stay as they were. Returns the sessions
  // copied. Throws std::runtime_error, copying nothing, when this store holds a session already.
  int64_t CopyFrom(Store& from);

 private:
  Database& db_;
};

}  // namespace server
