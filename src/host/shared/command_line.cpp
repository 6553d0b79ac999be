/*
 * Walks the arguments once, left to right, against a table of options, passing each value to its
 * option's take function. Usage is laid out from the same table, and a refusal prints it after the
 * problem. Takes run as their options are met, so those ahead of a bad argument have already had
 * their effect.
 */
#include "host/shared/command_line.h"

#include <algorithm>
#include <charconv>

namespace host {
namespace {

const Option* Find(const CommandLine& line, std::string_view name) {
  for (const Option& option : line.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

std::string Words(const Option& option) {
  std::string words(option.name);
  if (!option.value.empty()) words.append(" ").append(option.value);
  return words;
}

// The number must fill the whole text, so "", "+5" and "12a" fail. value can change even on
// failure: with a limit of 100, "200" stores 200 and returns false.
bool Whole(std::string_view text, int limit, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size() && value >= 1 && value <= limit;
}

}  // namespace

std::function<bool(std::string_view, std::string&)> Keep(std::string& to) {
  // The returned function keeps a reference, so the target must outlive the table that holds it.
  return [&to](std::string_view value, std::string&) {
    to = value;
    return true;
  };
}

std::function<bool(std::string_view, std::string&)> Set(bool& to) {
  return [&to](std::string_view, std::string&) {
    to = true;
    return true;
  };
}

std::string Usage(const CommandLine& line) {
  std::string usage = "usage: " + std::string(line.program) + " [OPTION]...";
  if (line.operandOptional) {
    usage.append(" [").append(line.operand).append("]");
  } else if (!line.operand.empty()) {
    usage.append(" ").append(line.operand);
  }
  usage.append("\n").append(line.summary).append("\n\n");
  // Starting from the longer built-in name and growing to the widest row keeps the unsigned
  // padding count below from wrapping. With "--data DIR" (10) as the widest, "--help" gets 10 + 2
  // - 6 = 6 spaces.
  size_t width = std::string_view("--version").size();
  for (const Option& option : line.options) width = std::max(width, Words(option).size());
  const auto row = [&](const std::string& words, std::string_view help) {
    usage.append("  ").append(words).append(width + 2 - words.size(), ' ').append(help);
    usage.append("\n");
  };
  for (const Option& option : line.options) row(Words(option), option.help);
  row("--help", "show this and end");
  row("--version", "show the name and version and end");
  if (!line.epilogue.empty()) usage.append("\n").append(line.epilogue);
  return usage;
}

int RefuseCommandLine(const CommandLine& line, std::string_view problem, std::ostream& err) {
  err << line.program << ": " << problem << '\n' << Usage(line);
  return kBadCommandLine;
}

int ReadCommandLine(const CommandLine& line, int argc, char** argv, std::string& operand,
                    std::ostream& out, std::ostream& err) {
  bool haveOperand = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" is an operand, and so is everything after "--", even a second "--".
    if (optionsEnded || !arg.starts_with("-") || arg == "-") {
      if (line.operand.empty() || haveOperand) {
        return RefuseCommandLine(line, "unexpected argument " + std::string(arg), err);
      }
      operand = arg;
      haveOperand = true;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Answered at once, so later arguments go unread and a required operand is not missed.
    if (arg == "--help") {
      out << Usage(line);
      return 0;
    }
    if (arg == "--version") {
      out << line.program << ' ' << TROMPELINO_VERSION << '\n';
      return 0;
    }
    const Option* option = Find(line, arg);
    if (option == nullptr)
      return RefuseCommandLine(line, "unknown option " + std::string(arg), err);
    std::string_view value;
    if (!option->value.empty()) {
      if (i + 1 >= argc) {
        return RefuseCommandLine(line, std::string(arg) + " needs a value", err);
      }
      // The next argument is the value whatever it looks like, even if it begins with a dash.
      value = argv[++i];
    }
    std::string problem;
    if (!option->take(value, problem)) return RefuseCommandLine(line, problem, err);
  }
  if (!line.operand.empty() && !line.operandOptional && !haveOperand) {
    return RefuseCommandLine(line, "missing " + std::string(line.operand), err);
  }
  return kRun;
}

bool ReadSize(std::string_view text, int limit, int& width, int& height) {
  const size_t x = text.find('x');
  // The split is at the first x, so "1x2x3" fails on "2x3". A bad height can leave width already
  // written.
  return x != std::string_view::npos && Whole(text.substr(0, x), limit, width) &&
         Whole(text.substr(x + 1), limit, height);
}

}  // namespace host
