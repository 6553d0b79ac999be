#include "tool/gamefiles.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "platform/host/data_folders.h"
#include "platform/pc/pc.h"
#include "tool/catalogue.h"

namespace fs = std::filesystem;

namespace tool {
namespace {

// The process's current directory, given back however the run ends.
class InFolder {
 public:
  explicit InFolder(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() {
    std::error_code ec;
    fs::current_path(old_, ec);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path old_;
};

// A private folder holding a copy of what the lookup over several folders finds.
class Staging {
 public:
  explicit Staging(const Folders& folders) {
    std::string pattern = (fs::temp_directory_path() / "trompelino-tool-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a work folder");
    dir_ = pattern;
    std::map<std::string, fs::path> found;  // lower-case name: the first folder's file
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(*it, ec)) {
        if (!entry.is_regular_file()) continue;
        std::string key = entry.path().filename().string();
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        found[key] = entry.path();
      }
    }
    for (const auto& [key, path] : found) fs::copy_file(path, dir_ / path.filename());
  }
  ~Staging() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

int Run(const fs::path& dir, const std::function<void()>& fn) {
  InFolder in(dir);
  pc::Boot();
  int code = 0;
  try {
    fn();
  } catch (const pc::ProgramEnd& end) {
    code = end.code;
  }
  pc::Boot();
  return code;
}

}  // namespace

int RunOnPc(const Folders& folders, const std::function<void()>& fn) {
  if (folders.size() == 1) return Run(fs::absolute(folders.front()), fn);
  Staging staging(folders);
  return Run(staging.dir(), fn);
}

bool ReadWholeFile(std::string_view name, std::vector<uint8_t>& bytes) {
  int handle = -1;
  if (pc::FileOpen(name, false, handle) != 0) return false;
  uint32_t size = 0, got = 0;
  pc::FileSize(handle, size);
  bytes.resize(size);
  pc::FileRead(handle, bytes.data(), size, got);
  pc::FileClose(handle);
  bytes.resize(got);
  return true;
}

std::string FindInFolder(const fs::path& dir, std::string_view name) {
  std::error_code ec;
  std::string best;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string file = entry.path().filename().string();
    if (entry.is_regular_file() && SameName(file, name) && (best.empty() || file < best)) {
      best = file;
    }
  }
  return best;
}

std::vector<uint8_t> ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteHostFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::path part = path;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
  }
  std::error_code ec;
  fs::rename(part, path, ec);
  if (ec) throw std::runtime_error(path.string() + ": cannot be written: " + ec.message());
}

fs::path StandardDataFolder() {
  host::DataFolders data;
  std::string problem;
  // Installed, the last folder is the game's own; the player's folder lies over it.
  if (!host::FoundFolders(data, problem)) return {};
  return data.folders.back();
}

}  // namespace tool
