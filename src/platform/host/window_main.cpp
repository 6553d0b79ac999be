// trompelino: the game in a window (`--help` lists the options).
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <new>
#include <string>

#include "main/program.h"
#include "platform/host/command_line.h"
#include "platform/host/data_folders.h"
#include "platform/host/trace_file.h"
#include "platform/host/window_host.h"
#include "platform/pc/pc.h"

namespace {

// Far larger than any display, small enough for every size computed from it.
constexpr int kLargestWindow = 16384;

struct Settings {
  std::string data;
  std::string mod;
  std::string trace;
  host::WindowOptions window;
};

// Each handler writes into settings through a captured reference, so settings must outlive the
// returned CommandLine. A handler that refuses its value puts the reason in problem and returns
// false.
host::CommandLine Options(Settings& settings) {
  return {"trompelino",
          "",
          "The game in a window.",
          {
              {"--data", "DIR", "read and write the game's data in DIR alone",
               [&](std::string_view value, std::string&) {
                 settings.data = value;
                 return true;
               }},
              {"--mod", "DIR", "play the mod in DIR: its files before the game's own",
               [&](std::string_view value, std::string&) {
                 settings.mod = value;
                 return true;
               }},
              {"--fullscreen", "", "start in full screen (Alt+Enter toggles it)",
               [&](std::string_view, std::string&) {
                 settings.window.fullScreen = true;
                 return true;
               }},
              {"--window", "WxH", "open the window W x H pixels large",
               [&](std::string_view value, std::string& problem) {
                 if (host::ReadSize(value, kLargestWindow, settings.window.width,
                                    settings.window.height)) {
                   return true;
                 }
                 problem = "bad window size " + std::string(value) + " (WxH, such as 960x720)";
                 return false;
               }},
              {"--trace", "FILE", "write the game's frame trace to FILE",
               [&](std::string_view value, std::string&) {
                 settings.trace = value;
                 return true;
               }},
          }};
}

// Settles the folders and the trace file before booting, so that a bad choice ends with
// kExitCannotStart and no window appears. Failures thrown later are left to main.
int Play(const Settings& settings) {
  host::DataFolders data;
  std::string problem;
  // AddMod works on the folders ChosenFolders has filled in, so it runs second, and only when a
  // mod was named.
  if (!host::ChosenFolders(settings.data, data, problem) ||
      (!settings.mod.empty() && !host::AddMod(settings.mod, data, problem))) {
    std::fprintf(stderr, "trompelino: %s\n", problem.c_str());
    return host::kExitCannotStart;
  }
  std::ofstream trace;
  if (!settings.trace.empty()) {
    // Opening truncates, so a trace already at this path is emptied even if the game then fails to
    // start.
    trace.open(settings.trace, std::ios::binary | std::ios::trunc);
    if (!trace) {
      std::fprintf(stderr, "trompelino: cannot write %s\n", settings.trace.c_str());
      return host::kExitCannotStart;
    }
  }
  // The settings are const here, so a copy takes the screenshot folder and is then moved into the
  // host.
  host::WindowOptions window = settings.window;
  window.screenshots = data.screenshots;

  // The window's constructor draws the machine's display and takes its clock as the time base, so
  // the machine is booted first.
  pc::Boot();
  pc::SetCurrentDirectory(data.folders);
  host::WindowHost host(std::move(window));
  pc::AttachHost(&host);
  if (trace.is_open()) host::TraceTo(&trace);
  // Stays 0 when RunProgram returns normally; a program that ends through ProgramEnd supplies its
  // own code.
  int code = 0;
  try {
    RunProgram();
  } catch (const pc::ProgramEnd& end) {
    code = end.code;
  }
  // Both are detached before the return destroys the window and the trace stream they point to.
  host::TraceTo(nullptr);
  pc::AttachHost(nullptr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Settings settings;
    std::string none;
    // Any status but kRun ends the process here as its exit code, before a folder is looked up or
    // a window opened.
    if (const int status =
            host::ReadCommandLine(Options(settings), argc, argv, none, std::cout, std::cerr);
        status != host::kRun) {
      return status;
    }
    return Play(settings);
  } catch (const pc::Fault& fault) {
    std::fprintf(stderr, "trompelino: fault of the program: %s\n", fault.what.c_str());
  } catch (const std::bad_alloc&) {
    std::fputs("trompelino: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "trompelino: %s\n", error.what());
  } catch (...) {
    std::fputs("trompelino: an unexpected failure\n", stderr);
  }
  // Reached only after a catch. An exception leaving Play skips the detaching there while
  // unwinding destroys the host and the trace, so the pointers to them are cleared here.
  host::TraceTo(nullptr);
  pc::AttachHost(nullptr);
  return host::kExitFailed;
}
