/*
 * Runs SQL over SQLite or PostgreSQL behind one interface, the backend chosen by the form of the
 * string given to OpenDatabase. The SQLite side is database and connection in one object, its
 * transactions taking turns on a mutex; the PostgreSQL side lends each transaction a connection of
 * its own from a bounded pool. Either way Transact begins, hands the work a connection, then
 * commits, or rolls back and rethrows. Run turns results into the same form of row for both, and a
 * failed statement into DatabaseError.
 */
#include "server/database.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>

namespace server {
namespace {

// One connection, used by one transaction at a time.
class SqliteDatabase final : public Database, Connection {
 public:
  explicit SqliteDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open normally still leaves a handle, which holds the message and must be closed.
      // The message is copied first, since closing frees it.
      const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw DatabaseError("cannot open " + path + ": " + why);
    }
    // Another process may hold the file's lock; a statement waits up to 10 seconds for it before
    // failing.
    sqlite3_busy_timeout(db_, 10000);
    // These come before any BEGIN: SQLite cannot switch to WAL or turn foreign keys on inside a
    // transaction.
    Run("PRAGMA journal_mode=WAL", {});
    Run("PRAGMA synchronous=NORMAL", {});
    Run("PRAGMA foreign_keys=ON", {});
  }
  ~SqliteDatabase() override { sqlite3_close(db_); }

  // The mutex is not recursive, so work must use the connection it is given; calling Transact
  // again from within would deadlock.
  void Transact(const std::function<void(Connection&)>& work) override {
    const std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock at the start, so no other writer can come between what work
    // reads and what it then writes.
    Run("BEGIN IMMEDIATE");
    try {
      work(*this);
    } catch (...) {
      // Not through Run, which could throw and replace the exception being passed on.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    Run("COMMIT");
  }

  std::vector<Row> Run(std::string_view sql, const std::vector<Param>& params = {}) override {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
        SQLITE_OK) {
      throw DatabaseError(sqlite3_errmsg(db_));
    }
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw,
                                                                               sqlite3_finalize);
    for (size_t i = 0; i < params.size(); ++i) {
      // SQLite treats $1 as a name, not a position, so params[0] is looked up as "$1". A parameter
      // the statement does not use gives index 0 and is skipped.
      const std::string name = "$" + std::to_string(i + 1);
      const int at = sqlite3_bind_parameter_index(raw, name.c_str());
      if (at == 0) continue;
      const Param& p = params[i];
      int status = SQLITE_OK;
      switch (p.kind) {
        case Param::Kind::Null:
          status = sqlite3_bind_null(raw, at);
          break;
        case Param::Kind::Integer:
          status = sqlite3_bind_int64(raw, at, p.number);
          break;
        case Param::Kind::Text:
          status = sqlite3_bind_text64(raw, at, p.text.data(), p.text.size(), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
          break;
        case Param::Kind::Bytes:
          status = sqlite3_bind_blob64(raw, at, p.text.data(), p.text.size(), SQLITE_TRANSIENT);
          break;
      }
      if (status != SQLITE_OK) throw DatabaseError(sqlite3_errmsg(db_));
    }
    std::vector<Row> rows;
    for (;;) {
      const int step = sqlite3_step(raw);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) throw DatabaseError(sqlite3_errmsg(db_));
      Row row;
      for (int c = 0; c < sqlite3_column_count(raw); ++c) {
        // Tested first because a NULL and an empty blob both read as a null pointer.
        if (sqlite3_column_type(raw, c) == SQLITE_NULL) {
          row.emplace_back();
          continue;
        }
        // SQLite converts a number to text here, so 42 arrives as "42". The size is asked for
        // afterwards, to be that of the converted value.
        const void* bytes = sqlite3_column_blob(raw, c);
        const int n = sqlite3_column_bytes(raw, c);
        row.emplace_back(std::string(static_cast<const char*>(bytes), static_cast<size_t>(n)));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  bool Postgres() const override { return false; }

 private:
  sqlite3* db_ = nullptr;
  // Held through a whole Transact and not taken in Run, which Transact itself calls.
  std::mutex mutex_;
};

class PostgresConnection final : public Connection {
 public:
  explicit PostgresConnection(const std::string& uri) : conn_(PQconnectdb(uri.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) {
      // The object must be finished even when connecting failed, and the destructor does not run
      // for a constructor that throws.
      const std::string why = PQerrorMessage(conn_);
      PQfinish(conn_);
      throw DatabaseError("cannot connect to PostgreSQL: " + why);
    }
    Run("SET client_min_messages = warning", {});
  }
  ~PostgresConnection() override { PQfinish(conn_); }

  std::vector<Row> Run(std::string_view sql, const std::vector<Param>& params = {}) override {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Param& p : params) {
      // A null pointer is how libpq takes NULL. An integer goes as its decimal text, its type left
      // for the server to infer.
      values.push_back(p.kind == Param::Kind::Null ? nullptr : p.text.c_str());
      lengths.push_back(static_cast<int>(p.text.size()));
      // Bytes go in binary format, where the length counts; in text format libpq ignores the
      // length and stops at the first zero byte.
      formats.push_back(p.kind == Param::Kind::Bytes ? 1 : 0);
    }
    const std::string text(sql);
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                     lengths.data(), formats.data(), 0),
        PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      // Copied before the reset, which would overwrite it. The reset tries to reconnect, because
      // this object goes back to the pool.
      const std::string why = PQerrorMessage(conn_);
      if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
      throw DatabaseError(why);
    }
    std::vector<Row> rows;
    const int columns = PQnfields(result.get());
    for (int r = 0; r < PQntuples(result.get()); ++r) {
      Row row;
      for (int c = 0; c < columns; ++c) {
        // PQgetvalue gives an empty string for NULL, so only this test tells the two apart.
        if (PQgetisnull(result.get(), r, c)) {
          row.emplace_back();
          continue;
        }
        const char* value = PQgetvalue(result.get(), r, c);
        // bytea comes as text in hex: "\x" and two digits a byte.
        constexpr Oid kBytea = 17;
        if (PQftype(result.get(), c) == kBytea) {
          size_t n = 0;
          unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &n);
          if (bytes == nullptr) throw DatabaseError("out of memory");
          row.emplace_back(std::string(reinterpret_cast<const char*>(bytes), n));
          PQfreemem(bytes);
        } else {
          row.emplace_back(
              std::string(value, static_cast<size_t>(PQgetlength(result.get(), r, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  bool Postgres() const override { return true; }

 private:
  PGconn* conn_;
};

// Connections made as they are needed, up to a number, and kept.
class PostgresDatabase final : public Database {
 public:
  // The first connection is made at once, so a server that cannot be reached shows when opening,
  // not at the first transaction. A number below 1 counts as 1.
  PostgresDatabase(std::string uri, int connections)
      : uri_(std::move(uri)), room_(connections < 1 ? 1 : connections) {
    idle_.push_back(std::make_unique<PostgresConnection>(uri_));
    --room_;
  }

  void Transact(const std::function<void(Connection&)>& work) override {
    std::unique_ptr<PostgresConnection> conn = Take();
    bool begun = false;
    try {
      conn->Run("BEGIN");
      begun = true;
      work(*conn);
      conn->Run("COMMIT");
    } catch (...) {
      if (begun) {
        try {
          conn->Run("ROLLBACK");
        } catch (const DatabaseError&) {
          // A connection lost in the middle: the server rolled back already.
        }
      }
      // Given back on failure too; a connection kept out would shrink the pool until Take waited
      // forever.
      Give(std::move(conn));
      throw;
    }
    Give(std::move(conn));
  }

  bool Postgres() const override { return true; }

 private:
  std::unique_ptr<PostgresConnection> Take() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !idle_.empty() || room_ > 0; });
    if (!idle_.empty()) {
      std::unique_ptr<PostgresConnection> conn = std::move(idle_.back());
      idle_.pop_back();
      return conn;
    }
    // The place is reserved under the lock, but connecting happens outside it so that others can
    // go on meanwhile. A failure returns the place and wakes a waiter.
    --room_;
    lock.unlock();
    try {
      return std::make_unique<PostgresConnection>(uri_);
    } catch (...) {
      const std::lock_guard again(mutex_);
      ++room_;
      freed_.notify_one();
      throw;
    }
  }

  void Give(std::unique_ptr<PostgresConnection> conn) {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(conn));
    freed_.notify_one();
  }

  const std::string uri_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<PostgresConnection>> idle_;
  // Connections that may still be made: the limit less those idle, lent or being opened.
  int room_;
};

}  // namespace

std::unique_ptr<Database> OpenDatabase(const std::string& where, int connections) {
  if (where.starts_with("postgresql://") || where.starts_with("postgres://")) {
    return std::make_unique<PostgresDatabase>(where, connections);
  }
  return std::make_unique<SqliteDatabase>(where);
}

}  // namespace server
