/*
 * Keeps sessions, scores, events and distinct games in SQLite or PostgreSQL, and serves as the
 * queue between submission and verification. Submit stores a session as queued, Claim makes it
 * verifying, Finish makes it verified or refused, and Release puts it back to queued. Finish and
 * Release act only while the named worker still holds the claim, so a verifier that has lost its
 * session to another worker cannot overwrite the result. Each change of state writes its event
 * through the same connection, inside the same Transact call. Migrate has to run first, since the
 * other operations rely on its tables.
 */
#include "server/store.h"

#include <string_view>

namespace server {
namespace {

// The schema, one step a version; a step is never changed once released, only followed by
// another. {id}, {int} and {bytes} are the column types of each database.
constexpr std::string_view kMigrations[][7] = {
    {
        "CREATE TABLE sessions ("
        " id {id},"
        " digest TEXT NOT NULL UNIQUE,"
        " body {bytes} NOT NULL,"
        " size {int} NOT NULL,"
        " address TEXT NOT NULL,"
        " received_ms {int} NOT NULL,"
        " state TEXT NOT NULL,"
        " worker TEXT,"
        " claimed_ms {int},"
        " attempts {int} NOT NULL DEFAULT 0,"
        " finished_ms {int},"
        " reason TEXT,"
        " levelset TEXT,"
        " label TEXT,"
        " verdict TEXT)",
        "CREATE INDEX sessions_queue ON sessions (state, id)",
        "CREATE TABLE scores ("
        " session_id {int} NOT NULL REFERENCES sessions (id),"
        " game {int} NOT NULL,"
        " levelset TEXT NOT NULL,"
        " score {int} NOT NULL,"
        " name TEXT NOT NULL,"
        " levels TEXT NOT NULL,"
        " frames {int} NOT NULL,"
        " PRIMARY KEY (session_id, game))",
        "CREATE INDEX scores_board ON scores (levelset, score DESC, session_id)",
        "CREATE TABLE events ("
        " id {id},"
        " session_id {int} NOT NULL REFERENCES sessions (id),"
        " at_ms {int} NOT NULL,"
        " event TEXT NOT NULL)",
        "CREATE INDEX events_session ON events (session_id, id)",
        "CREATE TABLE games (levelset TEXT NOT NULL, replay TEXT NOT NULL,"
        " session_id {int} NOT NULL REFERENCES sessions (id), PRIMARY KEY (levelset, replay))",
    },
};

// Fills in the column types of a migration: "size {int}" becomes "size BIGINT" on PostgreSQL and
// "size INTEGER" on SQLite.
std::string Dialect(std::string_view sql, bool postgres) {
  std::string out(sql);
  const auto put = [&out](std::string_view what, std::string_view with) {
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at)) {
      out.replace(at, what.size(), with);
      // Goes on behind the inserted text, so a replacement is not searched again.
      at += with.size();
    }
  };
  put("{id}", postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT");
  put("{int}", postgres ? "BIGINT" : "INTEGER");
  put("{bytes}", postgres ? "BYTEA" : "BLOB");
  return out;
}

// NULL reads as 0, which also covers MAX over an empty table. Text that does not begin with a
// number makes stoll throw.
int64_t Number(const std::optional<std::string>& text) {
  return text ? std::stoll(*text) : 0;
}
std::string Text(const std::optional<std::string>& text) {
  return text.value_or("");
}

// The inverse of StateName, found by comparing names, so the spellings live in one place. A new
// state must be added to this list, or it reads back as queued, as NULL does.
State StateOf(const std::optional<std::string>& name) {
  for (const State s : {State::Queued, State::Verifying, State::Verified, State::Refused}) {
    if (name == StateName(s)) return s;
  }
  return State::Queued;
}

// Reads five columns in a row, starting at from: game, score, name, levels, frames. A query that
// uses it must select them in this order; Status starts at 0, Board at 2.
Score ScoreOf(const Row& row, size_t from) {
  Score s;
  s.game = static_cast<int>(Number(row[from]));
  s.score = static_cast<int>(Number(row[from + 1]));
  s.name = Text(row[from + 2]);
  s.levels = Text(row[from + 3]);
  s.frames = Number(row[from + 4]);
  return s;
}

// Takes the caller's connection so that the event belongs to the same transaction as the change it
// records.
void AddEvent(Connection& c, int64_t id, const std::string& event, int64_t nowMs) {
  c.Run("INSERT INTO events (session_id, at_ms, event) VALUES ($1, $2, $3)",
        {Param::Integer(id), Param::Integer(nowMs), Param::Text(event)});
}

}  // namespace

// These names are stored in the state column, written out in the queries below and sent to
// clients. Changing one would leave existing rows unmatched.
const char* StateName(State state) {
  switch (state) {
    case State::Queued:
      return "queued";
    case State::Verifying:
      return "verifying";
    case State::Verified:
      return "verified";
    case State::Refused:
      return "refused";
  }
  return "";
}

// The version is the number of steps done. A new database starts at 0, runs step 0 and records 1;
// the next start finds 1 and runs only the steps after it.
void Store::Migrate() {
  db_.Transact([&](Connection& c) {
    // Two servers starting at once on one PostgreSQL: the second waits for the first's steps.
    if (c.Postgres()) c.Run("SELECT pg_advisory_xact_lock(2125021)");
    c.Run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    // On an empty table MAX still gives one row, holding NULL, which Number turns into 0.
    const std::vector<Row> rows = c.Run("SELECT MAX(version) FROM schema_version");
    const int64_t at = rows.empty() ? 0 : Number(rows[0][0]);
    for (size_t step = static_cast<size_t>(at); step < std::size(kMigrations); ++step) {
      for (const std::string_view sql : kMigrations[step]) {
        // A step with fewer than seven statements is padded with empty ones.
        if (!sql.empty()) c.Run(Dialect(sql, c.Postgres()));
      }
      c.Run("INSERT INTO schema_version (version) VALUES ($1)",
            {Param::Integer(static_cast<int64_t>(step + 1))});
    }
  });
}

// Stores a session once per digest. A repeat gets the id and state of the first one, marked as a
// duplicate, and leaves only an event behind.
Submission Store::Submit(const std::string& digest, const std::string& bytes,
                         const std::string& address, int64_t nowMs, int64_t queueLimit) {
  Submission result;
  db_.Transact([&](Connection& c) {
    // Looks the digest up and, when it is there, fills result and records the repeat. It is needed
    // twice: before the insert and after one that lost to another server.
    const auto known = [&] {
      const std::vector<Row> rows =
          c.Run("SELECT id, state FROM sessions WHERE digest = $1", {Param::Text(digest)});
      if (rows.empty()) return false;
      result = {Number(rows[0][0]), true, StateOf(rows[0][1])};
      AddEvent(c, result.id, "submitted again from " + address, nowMs);
      return true;
    };
    // Comes before the queue is counted, so a repeat is answered even when the queue is full.
    if (known()) return;
    const std::vector<Row> waiting =
        c.Run("SELECT COUNT(*) FROM sessions WHERE state = 'queued' OR state = 'verifying'");
    // Sessions being verified count as well. With a limit of 1000, 999 waiting let one more in and
    // 1000 throw, before anything is inserted.
    if (!waiting.empty() && Number(waiting[0][0]) >= queueLimit) throw QueueFull();
    // Another server may store the same bytes at the same moment: theirs is then the one.
    const std::vector<Row> added = c.Run(
        "INSERT INTO sessions (digest, body, size, address, received_ms, state)"
        " VALUES ($1, $2, $3, $4, $5, 'queued') ON CONFLICT (digest) DO NOTHING RETURNING id",
        {Param::Text(digest), Param::Bytes(bytes),
         Param::Integer(static_cast<int64_t>(bytes.size())), Param::Text(address),
         Param::Integer(nowMs)});
    // No id returned means the digest was already there, so the second lookup reports the other
    // server's row.
    if (added.empty()) {
      known();
      return;
    }
    result = {Number(added[0][0]), false, State::Queued};
    AddEvent(c, result.id,
             "received " + std::to_string(bytes.size()) + " bytes from " + address + ", queued",
             nowMs);
  });
  return result;
}

// Takes the lowest id that is queued or whose claim has gone stale, and marks it in the same
// statement. Empty when there is nothing to take.
std::optional<Job> Store::Claim(const std::string& worker, int64_t nowMs, int64_t staleMs) {
  std::optional<Job> job;
  db_.Transact([&](Connection& c) {
    // Row locks that skip the rows other verifiers hold: each session goes to one of them.
    const std::string pick = std::string(
                                 "SELECT id FROM sessions WHERE state = 'queued'"
                                 " OR (state = 'verifying' AND claimed_ms < $3)"
                                 " ORDER BY id LIMIT 1") +
                             (c.Postgres() ? " FOR UPDATE SKIP LOCKED" : "");
    // RETURNING gives the row after the change, so a first claim reports attempt 1. Taking over a
    // stale claim counts too; no limit is applied here, the caller gets the number in the Job.
    const std::vector<Row> rows = c.Run(
        "UPDATE sessions SET state = 'verifying', worker = $1, claimed_ms = $2,"
        " attempts = attempts + 1 WHERE id = (" +
            pick + ") RETURNING id, attempts, body",
        {Param::Text(worker), Param::Integer(nowMs), Param::Integer(nowMs - staleMs)});
    if (rows.empty()) return;
    job = Job{Number(rows[0][0]), static_cast<int>(Number(rows[0][1])), Text(rows[0][2])};
    AddEvent(c, job->id,
             "verifying (" + worker + ", attempt " + std::to_string(job->attempts) + ")", nowMs);
  });
  return job;
}

// Writes the verdict, the scores and the event, or nothing at all: false means the worker no
// longer holds the session.
bool Store::Finish(int64_t id, const std::string& worker, const Outcome& given, int64_t nowMs) {
  bool held = false;
  db_.Transact([&](Connection& c) {
    // On PostgreSQL the row stays locked until the transaction ends, so no other verifier can take
    // the session over between this check and the update.
    held = !c.Run(std::string("SELECT id FROM sessions WHERE id = $1 AND worker = $2"
                              " AND state = 'verifying'") +
                      (c.Postgres() ? " FOR UPDATE" : ""),
                  {Param::Integer(id), Param::Text(worker)})
                .empty();
    if (!held) return;
    // A copy, because a repeated game changes the scores and the reason below.
    Outcome outcome = given;
    // One row a game: of two verifiers finishing the same game at once, one inserts it.
    if (outcome.verified && !outcome.replay.empty() && !outcome.levelset.empty()) {
      // The update sets session_id to itself: it changes nothing, but makes RETURNING give the row
      // already there, where DO NOTHING would give none. If session 7 stored the game first,
      // session 9 gets 7 back.
      const std::vector<Row> first = c.Run(
          "INSERT INTO games (levelset, replay, session_id) VALUES ($1, $2, $3)"
          " ON CONFLICT (levelset, replay) DO UPDATE SET session_id = games.session_id"
          " RETURNING session_id",
          {Param::Text(outcome.levelset), Param::Text(outcome.replay), Param::Integer(id)});
      if (!first.empty() && Number(first[0][0]) != id) {
        // The session stays verified and only loses its scores, so the game stands on the board
        // once.
        outcome.scores.clear();
        outcome.reason = "the same game as session " + Text(first[0][0]) + ", counted once";
      }
    }
    const State state = outcome.verified ? State::Verified : State::Refused;
    // The new state alone ends the claim; worker and claimed_ms stay as a record. An empty
    // levelset or verdict becomes NULL, while reason and label are stored even when empty.
    c.Run(
        "UPDATE sessions SET state = $1, reason = $2, levelset = $3, verdict = $4,"
        " finished_ms = $5, label = $6 WHERE id = $7",
        {Param::Text(StateName(state)), Param::Text(outcome.reason),
         outcome.levelset.empty() ? Param::Null() : Param::Text(outcome.levelset),
         outcome.verdict.empty() ? Param::Null() : Param::Text(outcome.verdict),
         Param::Integer(nowMs), Param::Text(outcome.label), Param::Integer(id)});
    // The table's key is session and game, so two scores with the same game number would make the
    // insert fail.
    for (const Score& s : outcome.scores) {
      c.Run(
          "INSERT INTO scores (session_id, game, levelset, score, name, levels, frames)"
          " VALUES ($1, $2, $3, $4, $5, $6, $7)",
          {Param::Integer(id), Param::Integer(s.game), Param::Text(outcome.levelset),
           Param::Integer(s.score), Param::Text(s.name), Param::Text(s.levels),
           Param::Integer(s.frames)});
    }
    // Two scores give "verified: 2 game(s) on the board, 500, 300". A repeated game gives 0 games
    // and then its reason after a semicolon; a refusal gives "refused: " and the reason.
    std::string event = StateName(state);
    if (outcome.verified) {
      event += ": " + std::to_string(outcome.scores.size()) + " game(s) on the board";
      for (const Score& s : outcome.scores) event += ", " + std::to_string(s.score);
    }
    if (!outcome.reason.empty()) event += (outcome.verified ? "; " : ": ") + outcome.reason;
    AddEvent(c, id, event, nowMs);
  });
  return held;
}

// Gives a claimed session back to the queue. When the worker no longer holds it, neither the row
// nor the events change.
void Store::Release(int64_t id, const std::string& worker, const std::string& why, int64_t nowMs) {
  db_.Transact([&](Connection& c) {
    // The attempts are left as they are, so a session that is released again and again still
    // counts up. Its id is unchanged too, so it keeps its place in the queue.
    if (!c.Run("UPDATE sessions SET state = 'queued', worker = NULL WHERE id = $1 AND worker = $2"
               " AND state = 'verifying' RETURNING id",
               {Param::Integer(id), Param::Text(worker)})
             .empty()) {
      AddEvent(c, id, "queued again: " + why, nowMs);
    }
  });
}

std::optional<std::string> Store::SessionBytes(int64_t id) {
  std::optional<std::string> bytes;
  db_.Transact([&](Connection& c) {
    const std::vector<Row> rows =
        c.Run("SELECT body FROM sessions WHERE id = $1", {Param::Integer(id)});
    // No row leaves bytes empty, which is how the caller tells an unknown id.
    if (!rows.empty()) bytes = Text(rows[0][0]);
  });
  return bytes;
}

// Gathers the session, its scores by game number and its events in the order they were added.
// Empty for an unknown id.
std::optional<SessionStatus> Store::Status(int64_t id) {
  std::optional<SessionStatus> status;
  db_.Transact([&](Connection& c) {
    const std::vector<Row> rows = c.Run(
        "SELECT state, size, received_ms, reason, levelset, verdict, label FROM sessions"
        " WHERE id = $1",
        {Param::Integer(id)});
    if (rows.empty()) return;
    SessionStatus s;
    s.id = id;
    s.state = StateOf(rows[0][0]);
    s.size = Number(rows[0][1]);
    s.receivedMs = Number(rows[0][2]);
    // These columns are NULL until the session is finished and read as empty text, which the
    // verdict route takes as absent.
    s.reason = Text(rows[0][3]);
    s.levelset = Text(rows[0][4]);
    s.verdict = Text(rows[0][5]);
    s.label = Text(rows[0][6]);
    for (const Row& row :
         c.Run("SELECT game, score, name, levels, frames FROM scores WHERE session_id = $1"
               " ORDER BY game",
               {Param::Integer(id)})) {
      s.scores.push_back(ScoreOf(row, 0));
    }
    for (const Row& row : c.Run("SELECT event FROM events WHERE session_id = $1 ORDER BY id",
                                {Param::Integer(id)})) {
      s.events.push_back(Text(row[0]));
    }
    status = std::move(s);
  });
  return status;
}

// Equal scores are ordered by who was verified first, then by session and game, so the order is
// the same at each call. One session may hold several places.
std::vector<BoardEntry> Store::Board(const std::string& levelset, int limit) {
  std::vector<BoardEntry> board;
  db_.Transact([&](Connection& c) {
    for (const Row& row :
         c.Run("SELECT s.session_id, x.finished_ms, s.game, s.score, s.name, s.levels, s.frames"
               " FROM scores s JOIN sessions x ON x.id = s.session_id WHERE s.levelset = $1"
               " ORDER BY s.score DESC, x.finished_ms, s.session_id, s.game LIMIT $2",
               {Param::Text(levelset), Param::Integer(limit)})) {
      board.push_back({Number(row[0]), ScoreOf(row, 2), Number(row[1])});
    }
  });
  return board;
}

// Counts score rows, not sessions, and puts the boards with the most games first, with the
// levelset settling ties. When verified sessions carry different labels, MAX picks the one last in
// text order.
std::vector<BoardSummary> Store::Boards(int limit) {
  std::vector<BoardSummary> boards;
  db_.Transact([&](Connection& c) {
    for (const Row& row :
         c.Run("SELECT b.levelset, b.games, b.best, (SELECT MAX(x.label) FROM sessions x"
               " WHERE x.levelset = b.levelset AND x.state = 'verified') FROM"
               " (SELECT levelset, COUNT(*) AS games, MAX(score) AS best FROM scores"
               " GROUP BY levelset) b ORDER BY b.games DESC, b.levelset LIMIT $1",
               {Param::Integer(limit)})) {
      boards.push_back(
          {Text(row[0]), Text(row[3]), Number(row[1]), static_cast<int>(Number(row[2]))});
    }
  });
  return boards;
}

// Picks the label the same way as Boards, so the list and the board agree. Without a verified
// session MAX gives NULL and the label is empty.
std::string Store::Label(const std::string& levelset) {
  std::string label;
  db_.Transact([&](Connection& c) {
    const std::vector<Row> rows =
        c.Run("SELECT MAX(label) FROM sessions WHERE levelset = $1 AND state = 'verified'",
              {Param::Text(levelset)});
    if (!rows.empty()) label = Text(rows[0][0]);
  });
  return label;
}

// Adds to a session's events without changing its state or asking who holds the claim.
void Store::Note(int64_t id, const std::string& event, int64_t nowMs) {
  db_.Transact([&](Connection& c) { AddEvent(c, id, event, nowMs); });
}

namespace {

// The tables as CopyFrom moves them: each column with the kind of its values, the sessions by
// their numbers, the rest by the session they belong to.
struct Table {
  const char* name;
  // The kind tells Value how to bind the text that was read.
  std::vector<std::pair<const char*, Param::Kind>> columns;
  const char* order;
};

// A column added by a later migration has to be listed here too, or CopyFrom leaves it out.
const Table kTables[] = {
    {"sessions",
     {{"id", Param::Kind::Integer},
      {"digest", Param::Kind::Text},
      {"body", Param::Kind::Bytes},
      {"size", Param::Kind::Integer},
      {"address", Param::Kind::Text},
      {"received_ms", Param::Kind::Integer},
      {"state", Param::Kind::Text},
      {"worker", Param::Kind::Text},
      {"claimed_ms", Param::Kind::Integer},
      {"attempts", Param::Kind::Integer},
      {"finished_ms", Param::Kind::Integer},
      {"reason", Param::Kind::Text},
      {"levelset", Param::Kind::Text},
      {"label", Param::Kind::Text},
      {"verdict", Param::Kind::Text}},
     "id"},
    {"scores",
     {{"session_id", Param::Kind::Integer},
      {"game", Param::Kind::Integer},
      {"levelset", Param::Kind::Text},
      {"score", Param::Kind::Integer},
      {"name", Param::Kind::Text},
      {"levels", Param::Kind::Text},
      {"frames", Param::Kind::Integer}},
     "session_id, game"},
    {"games",
     {{"levelset", Param::Kind::Text},
      {"replay", Param::Kind::Text},
      {"session_id", Param::Kind::Integer}},
     "session_id, levelset, replay"},
    {"events",
     {{"id", Param::Kind::Integer},
      {"session_id", Param::Kind::Integer},
      {"at_ms", Param::Kind::Integer},
      {"event", Param::Kind::Text}},
     "id"},
};

// Sessions a step: their bodies are held in memory meanwhile.
constexpr int64_t kCopyStep = 64;

Param Value(const std::optional<std::string>& text, Param::Kind kind) {
  // NULL has to stay NULL: as empty text, an unfinished session's levelset would no longer read as
  // missing in SQL.
  if (!text) return Param::Null();
  switch (kind) {
    case Param::Kind::Integer:
      return Param::Integer(std::stoll(*text));
    case Param::Kind::Bytes:
      return Param::Bytes(*text);
    default:
      return Param::Text(*text);
  }
}

}  // namespace

// Copies into a database that is migrated but holds no sessions, keeping the ids, and returns the
// number of sessions. 150 sessions go in steps of 64, 64 and 22.
int64_t Store::CopyFrom(Store& from) {
  int64_t copied = 0;
  db_.Transact([&](Connection& to) {
    if (Number(to.Run("SELECT COUNT(*) FROM sessions")[0][0]) != 0) {
      throw std::runtime_error("the database copied into holds sessions already");
    }
    from.db_.Transact([&](Connection& source) {
      // A step of sessions at a time, each table's rows of those sessions with them: the
      // sessions first, which the others refer to.
      for (int64_t after = 0;;) {
        // Steps go by the last id seen, not by an offset, so gaps in the ids do no harm.
        const std::vector<Row> ids =
            source.Run("SELECT id FROM sessions WHERE id > $1 ORDER BY id LIMIT $2",
                       {Param::Integer(after), Param::Integer(kCopyStep)});
        if (ids.empty()) break;
        const int64_t last = Number(ids.back()[0]);
        for (const Table& table : kTables) {
          std::string columns, places;
          // For games this builds "levelset, replay, session_id" and "$1, $2, $3"; the SELECT uses
          // the same column list, so values and places line up.
          for (size_t i = 0; i < table.columns.size(); ++i) {
            columns += (i ? ", " : "") + std::string(table.columns[i].first);
            places += (i ? ", $" : "$") + std::to_string(i + 1);
          }
          const std::string key = table.name == std::string("sessions") ? "id" : "session_id";
          const std::string insert = "INSERT INTO " + std::string(table.name) + " (" + columns +
                                     ") VALUES (" + places + ")";
          // The range leaves out after and takes in last, so neighbouring steps neither overlap
          // nor miss a row.
          for (const Row& row :
               source.Run("SELECT " + columns + " FROM " + table.name + " WHERE " + key +
                              " > $1 AND " + key + " <= $2 ORDER BY " + table.order,
                          {Param::Integer(after), Param::Integer(last)})) {
            std::vector<Param> values;
            for (size_t i = 0; i < row.size(); ++i) {
              values.push_back(Value(row[i], table.columns[i].second));
            }
            to.Run(insert, values);
          }
        }
        copied += static_cast<int64_t>(ids.size());
        after = last;
      }
    });
    // The numbers given next follow the copied ones.
    if (to.Postgres()) {
      // Inserting explicit ids does not advance PostgreSQL's sequences. If the highest id is 41,
      // the sequence is set to 42, and false makes 42 itself the next number; an empty table
      // starts at 1. Only these two tables number their own rows.
      for (const char* table : {"sessions", "events"}) {
        to.Run(std::string("SELECT setval(pg_get_serial_sequence('") + table +
               "', 'id'), (SELECT COALESCE(MAX(id), 0) + 1 FROM " + table + "), false)");
      }
    }
  });
  return copied;
}

}  // namespace server
