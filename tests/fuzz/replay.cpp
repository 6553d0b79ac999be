// The whole replay, as a stranger's session and data reach it: the input is a session file and,
// after a NUL, files laid over the game's data ("NAME\n" then the bytes, each after a NUL of its
// own). The session is loaded and replayed on a private copy of the data, forced where the data
// differ, with a bound on machine time, so that every input ends in a bounded time. Any
// outcome of the run is fine; a crash, a sanitizer's report or a fault of the program is not.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles.h"
#include "harness.h"
#include "host/script/script_runner.h"
#include "host/session/session.h"
#include "host/session/session_data.h"
#include "main/program.h"

namespace {

namespace fs = std::filesystem;

// Seconds of play: a run is done in milliseconds, and a session that asks for more stops here.
constexpr uint64_t kMachineMs = 30000;
constexpr size_t kMostFiles = 4, kLongestName = 40;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Put(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The game's data, made once, and kept as made so that every input starts from it.
const fs::path& DataFolder(std::map<std::string, std::string>& made) {
  static fs::path folder;
  static std::map<std::string, std::string> files;
  if (folder.empty()) {
    fuzz::WriteFile("session.rec", "");
    folder = fs::absolute("data");
    fs::create_directory(folder);
    assets::WriteDataFiles(folder, assets::MakeDataFiles());
    for (const auto& entry : fs::directory_iterator(folder)) {
      files[entry.path().filename().string()] = Slurp(entry.path());
    }
  }
  made = files;
  return folder;
}

bool PlainName(std::string_view name) {
  return !name.empty() && name.size() <= kLongestName && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> made;
  const fs::path& folder = DataFolder(made);
  size_t split = input.find('\0');
  Put("session.rec", input.substr(0, split));
  std::vector<std::string> laid;
  while (split != std::string_view::npos && laid.size() < kMostFiles) {
    const size_t start = split + 1;
    split = input.find('\0', start);
    const std::string_view part = input.substr(start, split - start);
    const size_t line = part.find('\n');
    const std::string_view name = part.substr(0, line);
    if (line == std::string_view::npos || !PlainName(name)) continue;
    Put(folder / std::string(name), part.substr(line + 1));
    laid.emplace_back(name);
  }

  std::vector<std::string> folders = {folder.string()};
  host::Session session;
  std::ostringstream said, complaints;
  if (host::LoadSession(fs::absolute("session.rec").string(), folders, true, true, session,
                        complaints)) {
    host::RunOptions options;
    options.heapLimit = session.header.heapLimit;
    options.noMouse = !session.header.mouseDriver;
    options.replay = &session;
    options.timeLimitMs = kMachineMs;
    const fs::path here = fs::current_path();
    std::optional<host::ReplayFolder> replay;
    try {
      replay.emplace(session, folders);
    } catch (const std::exception&) {
    }
    if (replay) {
      host::RunScript({}, "session.rec", options, RunProgram, said, complaints);
      if (complaints.str().find("fault of the program") != std::string::npos) {
        std::fputs(complaints.str().c_str(), stderr);
        std::abort();
      }
    }
    replay.reset();
    fs::current_path(here);
  }
  // The data as made, for the next input.
  for (const std::string& name : laid) {
    const auto it = made.find(name);
    if (it == made.end()) {
      fs::remove(folder / name);
    } else {
      Put(folder / name, it->second);
    }
  }
  return 0;
}
