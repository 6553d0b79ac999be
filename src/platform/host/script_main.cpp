// trompelino-script [--no-mouse] [--heap BYTES] [--console FILE] [--trace FILE]
//                   [--time-limit MS] SCRIPT
// Runs the game in the current directory on the headless host, following SCRIPT.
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
#include "platform/host/script.h"
#include "platform/host/script_runner.h"

namespace {

constexpr const char* kUsage =
    "usage: trompelino-script [--no-mouse] [--heap BYTES] [--console FILE] [--trace FILE] "
    "[--time-limit MS] SCRIPT\n";

// Far beyond any script written or generated for the game, and small enough to hold.
constexpr size_t kLargestScript = 16 << 20;

// Machine microseconds must not overflow: a thousand years is limit enough.
constexpr uint64_t kLongestTimeLimitMs = 1000ull * 365 * 24 * 3600 * 1000;

template <typename T>
bool Number(std::string_view word, T& value) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc{} && end == word.data() + word.size();
}

int Bad(const std::string& message) {
  std::cerr << "trompelino-script: " << message << '\n' << kUsage;
  return host::kScriptBad;
}

int Run(int argc, char** argv) {
  host::RunOptions options;
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--no-mouse") {
      options.noMouse = true;
    } else if (arg == "--heap" || arg == "--time-limit" || arg == "--console" || arg == "--trace") {
      if (!hasValue) return Bad(std::string(arg) + " needs a value");
      const std::string_view value = argv[++i];
      if (arg == "--console") {
        options.consoleFile = value;
      } else if (arg == "--trace") {
        options.traceFile = value;
      } else if (arg == "--heap") {
        if (!Number(value, options.heapLimit)) return Bad("bad heap size " + std::string(value));
      } else if (!Number(value, options.timeLimitMs) || options.timeLimitMs > kLongestTimeLimitMs) {
        return Bad("bad time limit " + std::string(value));
      }
    } else if (arg.starts_with("--") || !scriptPath.empty()) {
      return Bad("unexpected argument " + std::string(arg));
    } else {
      scriptPath = arg;
    }
  }
  if (scriptPath.empty()) return Bad("no script");

  std::string text, problem;
  if (host::ReadBoundedFile(scriptPath, kLargestScript, text, problem) != host::FileRead::Done) {
    return Bad(problem);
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
