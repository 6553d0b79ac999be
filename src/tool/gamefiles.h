// The game's own loaders and drawing code, run on the emulated PC over a data folder, or over a
// mod's folder looked up before the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// Looked up in order for each name; the first folder holding the name wins.
using Folders = std::vector<std::filesystem::path>;

// Runs fn on a freshly booted PC whose current directory is the folders, and returns 0, or the
// run-time error code when the game's code ended with one (a missing file is 2, a short one 100).
int RunOnPc(const Folders& folders, const std::function<void()>& fn);

// The most the tool reads of a data file: far more than any file the game reads needs, so that a
// huge or sparse file costs no more than this.
constexpr uint32_t kLargestRead = 16 << 20;

// Within RunOnPc: the file as the game's lookup finds it, at most its first limit bytes, and its
// size as the game sees it (a DOS size, 32 bits); false when it is missing. A huge or sparse file
// costs no more memory than limit.
bool ReadFileStart(std::string_view name, uint32_t limit, std::vector<uint8_t>& bytes,
                   uint32_t& size);
// The same, whole; throws std::runtime_error naming the file when it holds more than
// kLargestRead bytes.
bool ReadWholeFile(std::string_view name, std::vector<uint8_t>& bytes);

// The name of the file in dir that is `name` but for case, or "" when there is none.
std::string FindInFolder(const std::filesystem::path& dir, std::string_view name);

// The tool's own files on the host. Both throw std::runtime_error naming the file. A file is
// written beside its name and renamed over it, so no half-written data file is left, and never
// through a symbolic link in its place.
std::vector<uint8_t> ReadHostFile(const std::filesystem::path& path);
void WriteHostFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// What the tool found wrong all at once, one line a problem: what() is them all, one a line, and
// then last, a line saying what came of it.
struct Problems : std::runtime_error {
  Problems(std::vector<std::string> found, const std::string& last);
  std::vector<std::string> lines;
};

// "N problems", "1 error": the count and its word.
std::string Count(size_t n, std::string_view word);

// A folder of its own, removed with the object, in which a level file of any name is "fases.txt",
// as the game opens it. Throws std::runtime_error naming the file when it cannot be read.
class LevelFileFolder {
 public:
  explicit LevelFileFolder(const std::filesystem::path& levelFile);
  ~LevelFileFolder();
  LevelFileFolder(const LevelFileFolder&) = delete;
  LevelFileFolder& operator=(const LevelFileFolder&) = delete;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// The game's own data folder, as the game finds it without --data: the build's data folder in
// the build tree, the installed one when installed. Empty when there is none.
std::filesystem::path StandardDataFolder();

}  // namespace tool
