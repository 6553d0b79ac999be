// trompelino-soak SCRIPT FRAMES: the game on the headless host, in the current directory,
// following SCRIPT (as trompelino-script does) while it watches what a long run must keep. At
// every return to the main menu the emulated heap holds what it held at the first menu, and
// records.dat is five whole records with names of at most six characters, best first. At the
// end the game has run FRAMES frames or more. Prints what it saw; exits 0 when all held.
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "host/script/script_runner.h"
#include "host/shared/bounded_file.h"
#include "main/program.h"
#include "pc/machine.h"

namespace {

constexpr const char* kTrace = "soak.trace";

uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

std::vector<uint8_t> Bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empty when the table is whole and in order; else what is wrong with it.
std::string RecordsProblem() {
  const std::vector<uint8_t> file = Bytes("records.dat");
  if (file.size() != 45) return "records.dat holds " + std::to_string(file.size()) + " bytes";
  int previous = 32767;
  for (size_t r = 0; r < 5; ++r) {
    const uint8_t* record = file.data() + 9 * r;
    const auto score = static_cast<int16_t>(record[7] | record[8] << 8);
    if (record[0] > 6) return "record " + std::to_string(r + 1) + " has a name longer than 6";
    if (score > previous) return "record " + std::to_string(r + 1) + " is out of order";
    previous = score;
  }
  return "";
}

// Stands between the machine and the runner's host and looks at the machine at every idle
// point before the runner does.
class Watch final : public pc::Host {
 public:
  explicit Watch(pc::Host* inner) : inner_(inner), menuPalette_(Bytes("menus.pal")) {}

  void Idle(uint64_t until) override {
    Look();
    inner_->Idle(until);
  }
  void ConsoleOutput(std::string_view bytes) override { inner_->ConsoleOutput(bytes); }

  uint64_t menus = 0;
  uint32_t menuHeap = 0;
  uint64_t firstRss = 0, lastRss = 0;

 private:
  void Look() {
    const pc::Machine& m = pc::State();
    // The menu's colours with the pointer shown: the credits may fade the menu picture left in
    // video memory up to them, but only the menu shows the pointer over them.
    const bool atMenu = m.mode == pc::kGraphicsMode && pc::Display().pointerShown &&
                        menuPalette_.size() >= sizeof m.dac &&
                        std::memcmp(m.dac, menuPalette_.data(), sizeof m.dac) == 0;
    if (atMenu && !atMenu_) Arrived(m);
    atMenu_ = atMenu;
  }

  void Arrived(const pc::Machine& m) {
    ++menus;
    if (menus == 1) menuHeap = m.heapInUse;
    const std::string where =
        "menu " + std::to_string(menus) + " at " + std::to_string(m.clockUs / 1000) + " ms: ";
    if (m.heapInUse != menuHeap) {
      throw pc::Fault{where + "the heap holds " + std::to_string(m.heapInUse) +
                      " bytes, at the first menu " + std::to_string(menuHeap)};
    }
    if (const std::string problem = RecordsProblem(); !problem.empty()) {
      throw pc::Fault{where + problem};
    }
    lastRss = ResidentBytes();
    // The first menu comes before anything was played: the second is where the run settles.
    if (menus == 2) firstRss = lastRss;
  }

  pc::Host* inner_;
  std::vector<uint8_t> menuPalette_;
  bool atMenu_ = false;
};

Watch* watch = nullptr;

void WatchedProgram() {
  static Watch w(pc::attached.host);
  watch = &w;
  pc::AttachHost(&w);
  RunProgram();
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t frames = 0;
  if (argc != 3 ||
      std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), frames).ec != std::errc{}) {
    std::cerr << "usage: trompelino-soak SCRIPT FRAMES\n";
    return host::kScriptBad;
  }
  std::string text, problem;
  if (host::ReadBoundedFile(argv[1], 64 << 20, text, problem) != host::FileRead::Done) {
    std::cerr << "trompelino-soak: " << problem << '\n';
    return host::kScriptBad;
  }
  std::vector<host::Command> commands;
  host::ScriptError error;
  if (!host::ParseScript(text, commands, error)) {
    std::cerr << argv[1] << ':' << error.line << ": " << error.message << '\n';
    return host::kScriptBad;
  }
  host::RunOptions options;
  options.traceFile = kTrace;
  options.timeLimitMs = 1000ull * 3600 * 1000;
  std::ostringstream out;
  int status =
      host::RunScript(std::move(commands), argv[1], options, WatchedProgram, out, std::cerr);

  std::ifstream trace(kTrace);
  uint64_t played = 0, games = 0;
  for (std::string line; std::getline(trace, line);) {
    ++played;
    if (line.starts_with("1 ")) ++games;
  }
  std::cout << "soak: " << played << " game frames in " << games << " games, " << watch->menus
            << " returns to the menu, the heap at " << watch->menuHeap
            << " bytes at each, records.dat whole after each; host memory "
            << watch->firstRss / 1024 << " KiB at the second menu, " << watch->lastRss / 1024
            << " KiB at the last\n";
  if (status == host::kScriptDone && played < frames) {
    std::cerr << "trompelino-soak: " << played << " game frames, fewer than " << frames << '\n';
    status = host::kScriptFailed;
  }
  if (status != host::kScriptDone) std::cerr << "what the runner printed:\n" << out.str();
  return status;
}
