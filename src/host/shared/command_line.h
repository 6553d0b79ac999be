// The command line of both programs, read from a table of options: `--help` and `--version` come
// with every table, and a new option is one more entry.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Option {
  std::string_view name;   // "--data"
  std::string_view value;  // what the usage calls its value ("DIR"); empty for a flag
  std::string_view help;   // one line for the usage
  // Takes the value (empty for a flag). On a bad value: false, with problem saying why.
  std::function<bool(std::string_view value, std::string& problem)> take;
};

struct CommandLine {
  std::string_view program;  // "trompelino"
  std::string_view operand;  // the one operand the program needs ("SCRIPT"); empty for none
  std::string_view summary;  // what the program does, one line
  std::vector<Option> options;
  bool operandOptional = false;  // some options make do without it
  std::string_view epilogue;     // said after the options (lines ended by a line feed)
};

// The takes of the plainest options: the value kept in to; a flag that sets to.
std::function<bool(std::string_view, std::string&)> Keep(std::string& to);
std::function<bool(std::string_view, std::string&)> Set(bool& to);

// The parse has read everything and the program is to run.
constexpr int kRun = -1;
// Status of a command line that cannot run (also the runner's status for a bad script).
constexpr int kBadCommandLine = 2;

// Called by each program's main with its table and arguments. Returns kRun with the operand set
// (when the table has one and it was given); 0 after `--help` (the usage on out) or `--version`
// (name and version on out); kBadCommandLine after an unknown option, a missing or bad value or a
// missing or extra operand (one line saying which, then the usage, on err).
int ReadCommandLine(const CommandLine& line, int argc, char** argv, std::string& operand,
                    std::ostream& out, std::ostream& err);

// The usage text of a table.
std::string Usage(const CommandLine& line);

// The line for a problem, then the usage, on err; returns kBadCommandLine.
int RefuseCommandLine(const CommandLine& line, std::string_view problem, std::ostream& err);

// "W x H" as in `--window 960x720`: two whole numbers from 1 to limit.
bool ReadSize(std::string_view text, int limit, int& width, int& height);

}  // namespace host
