/*
 * Gives the tool's commands their access to files, on two sides. Inside RunOnPc, ReadFileStart and
 * ReadWholeFile open names as the game does, through the emulated PC and its list of folders;
 * FindInFolder, ReadHostFile and WriteHostFile work on host paths and need no PC. LevelFileFolder
 * lets a level file of any name take part in that lookup.
 */
#include "tool/gamefiles.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/disk/file_writes.h"
#include "host/disk/folder_disk.h"
#include "host/shared/data_folders.h"
#include "pc/pc.h"
#include "tool/catalogue.h"

namespace fs = std::filesystem;

namespace tool {

// Only ProgramEnd becomes a return code; other exceptions, such as a failed write on the host, go
// on to the caller.
int RunOnPc(const Folders& folders, const std::function<void()>& fn) {
  std::vector<std::string> lookup;
  for (const fs::path& dir : folders) lookup.push_back(fs::absolute(dir).string());
  pc::Boot();
  host::SetCurrentDirectory(std::move(lookup));
  int code = 0;
  try {
    fn();
  } catch (const pc::ProgramEnd& end) {
    code = end.code;
  }
  pc::Boot();
  return code;
}

// size is the file's full size even when bytes is cut short: a limit of 768 on a file of 1000
// bytes gives 768 bytes and size 1000. For a missing file size is 0 and bytes is left as it was.
bool ReadFileStart(std::string_view name, uint32_t limit, std::vector<uint8_t>& bytes,
                   uint32_t& size) {
  int handle = -1;
  size = 0;
  if (pc::FileOpen(name, false, handle) != 0) return false;
  uint32_t got = 0;
  pc::FileSize(handle, size);
  bytes.resize(std::min(size, limit));
  pc::FileRead(handle, bytes.data(), static_cast<uint32_t>(bytes.size()), got);
  pc::FileClose(handle);
  bytes.resize(got);
  return true;
}

bool ReadWholeFile(std::string_view name, std::vector<uint8_t>& bytes) {
  uint32_t size = 0;
  if (!ReadFileStart(name, kLargestRead, bytes, size)) return false;
  if (size > kLargestRead) {
    // Leaves no cut-off start of the file with a caller that catches the exception.
    bytes.clear();
    throw std::runtime_error(std::string(name) + ": holds " + std::to_string(size) +
                             " bytes; the tool reads no data file over " +
                             std::to_string(kLargestRead) + " bytes");
  }
  return true;
}

// Where several names differ only in case, the lowest in byte order is taken, whatever order the
// folder lists them in: FASES.TXT comes before fases.txt. A folder that cannot be listed gives "".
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
  const int error =
      host::ReplaceFile(path.string(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  if (error != 0) {
    throw std::runtime_error(path.string() + ": cannot be written: " + host::WriteProblem(error));
  }
}

// The base is built before the members, so the text is put together while found still has its
// lines; only then are they moved into lines.
Problems::Problems(std::vector<std::string> found, const std::string& last)
    : std::runtime_error([&] {
        std::string text;
        for (const std::string& p : found) text += p + "\n";
        return text + last;
      }()),
      lines(std::move(found)) {}

// Adds a plain s for every count but 1, so 0 gives "0 problems"; the word must form its plural
// that way.
std::string Count(size_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

LevelFileFolder::LevelFileFolder(const fs::path& levelFile) {
  std::string pattern = (fs::temp_directory_path() / "trompelino-levels-XXXXXX").string();
  // mkdtemp writes the name it chose over the Xs, so the path is taken from pattern only
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a work folder");
  dir_ = pattern;
  // The destructor does not run when a constructor throws, so the folder has to be removed here.
  try {
    WriteHostFile(dir_ / "fases.txt", ReadHostFile(levelFile));
  } catch (...) {
    // A level file that cannot be read leaves no folder behind either.
    std::error_code ec;
    fs::remove_all(dir_, ec);
    throw;
  }
}

LevelFileFolder::~LevelFileFolder() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

fs::path StandardDataFolder() {
  host::DataFolders data;
  std::string problem;
  // Installed, the last folder is the game's own; the player's folder lies over it.
  if (!host::FoundFolders(data, problem)) return {};
  return data.folders.back();
}

}  // namespace tool
