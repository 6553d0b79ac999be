// trompelino-script: the game on the headless host, following a script (`--help` lists the
// options).
#include <charconv>
#include <cstdint>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "main/program.h"
#include "platform/host/bounded_file.h"
#include "platform/host/command_line.h"
#include "platform/host/script.h"
#include "platform/host/script_runner.h"

namespace {

// Far beyond any script written or generated for the game, and small enough to hold.
constexpr size_t kLargestScript = 16 << 20;

// Machine microseconds must not overflow: a thousand years is limit enough.
constexpr uint64_t kLongestTimeLimitMs = 1000ull * 365 * 24 * 3600 * 1000;

template <typename T>
bool Number(std::string_view word, T& value) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc{} && end == word.data() + word.size();
}

host::CommandLine Options(host::RunOptions& options) {
  const auto text = [](std::string& to) {
    return [&to](std::string_view value, std::string&) {
      to = value;
      return true;
    };
  };
  return {
      "trompelino-script",
      "SCRIPT",
      "Runs the game in the current directory on the headless host, following SCRIPT.",
      {
          {"--no-mouse", "", "start with no mouse driver",
           [&](std::string_view, std::string&) {
             options.noMouse = true;
             return true;
           }},
          {"--heap", "BYTES", "the heap the program may use",
           [&](std::string_view value, std::string& problem) {
             if (Number(value, options.heapLimit)) return true;
             problem = "bad heap size " + std::string(value);
             return false;
           }},
          {"--console", "FILE", "write the program's standard output, as written, to FILE",
           text(options.consoleFile)},
          {"--trace", "FILE", "write the game's frame trace to FILE", text(options.traceFile)},
          {"--time-limit", "MS", "stop after MS milliseconds of machine time (600000)",
           [&](std::string_view value, std::string& problem) {
             if (Number(value, options.timeLimitMs) && options.timeLimitMs <= kLongestTimeLimitMs) {
               return true;
             }
             problem = "bad time limit " + std::string(value);
             return false;
           }},
      }};
}

int Run(int argc, char** argv) {
  host::RunOptions options;
  const host::CommandLine line = Options(options);
  std::string scriptPath;
  if (const int status = host::ReadCommandLine(line, argc, argv, scriptPath, std::cout, std::cerr);
      status != host::kRun) {
    return status;
  }

  std::string text, problem;
  if (host::ReadBoundedFile(scriptPath, kLargestScript, text, problem) != host::FileRead::Done) {
    return host::RefuseCommandLine(line, problem, std::cerr);
  }
  std::vector<host::Command> commands;
  host::ScriptError error;
  if (!host::ParseScript(text, commands, error)) {
    std::cerr << scriptPath << ':' << error.line << ": " << error.message << '\n';
    return host::kScriptBad;
  }
  return host::RunScript(std::move(commands), scriptPath, options, RunProgram, std::cout,
                         std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "trompelino-script: out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << "trompelino-script: " << error.what() << '\n';
  } catch (...) {
    std::cerr << "trompelino-script: an unexpected failure\n";
  }
  return host::kScriptFailed;
}
