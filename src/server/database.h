// The score server's database: SQLite in a file for one machine, PostgreSQL for several. Every
// statement takes its values as bound parameters ($1, $2, ... in both), never in its text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// A value bound to a parameter: text, a whole number, bytes or NULL.
struct Param {
  enum class Kind { Null, Text, Integer, Bytes };
  Kind kind = Kind::Null;
  std::string text;  // the text, the number in decimal, or the bytes
  int64_t number = 0;

  static Param Null() { return {}; }
  static Param Text(std::string s) { return {Kind::Text, std::move(s), 0}; }
  static Param Integer(int64_t n) { return {Kind::Integer, std::to_string(n), n}; }
  static Param Bytes(std::string b) { return {Kind::Bytes, std::move(b), 0}; }
};

// A row of a result: each column as its text (a number in decimal, bytes as they are), or
// nothing for NULL.
using Row = std::vector<std::optional<std::string>>;

struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Connection {
 public:
  virtual ~Connection() = default;
  // Runs one statement and returns its rows. Throws DatabaseError.
  virtual std::vector<Row> Run(std::string_view sql, const std::vector<Param>& params = {}) = 0;
  virtual bool Postgres() const = 0;
};

class Database {
 public:
  virtual ~Database() = default;
  // Runs work in one transaction on one connection: committed when work returns, rolled back
  // when it throws (and the exception passed on). Safe to call from any thread.
  virtual void Transact(const std::function<void(Connection&)>& work) = 0;
  virtual bool Postgres() const = 0;
};

// "postgresql://..." or "postgres://..." (a libpq connection URI) opens PostgreSQL with up to
// connections connections; anything else is the path of an SQLite file, made when missing.
// Throws DatabaseError when it cannot be opened.
std::unique_ptr<Database> OpenDatabase(const std::string& where, int connections);

}  // namespace server
