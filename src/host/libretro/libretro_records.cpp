#include "host/libretro/libretro_records.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "host/session/session_data.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The file's bytes, at most what the save memory holds; false when it cannot be read.
bool ReadRecords(const fs::path& path, std::array<uint8_t, kRecordsBytes>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.fill(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return in.gcount() > 0;
}

}  // namespace

void SaveMemory::Reset(const std::vector<std::string>& folders) {
  bytes_.fill(0);
  found_ = false;
  path_.clear();
  for (const std::string& folder : folders) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
      // The game looks its names up without regard to case.
      std::string name = entry.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name == kRecordsName && entry.is_regular_file(error) &&
          ReadRecords(entry.path(), bytes_)) {
        found_ = true;
        return;
      }
    }
  }
}

SaveMemory::~SaveMemory() {
  if (watch_ >= 0) ::close(watch_);
}

bool SaveMemory::Put(const std::string& folder) {
  path_ = (fs::path(folder) / kRecordsName).string();
  if (watch_ >= 0) ::close(watch_);
  // Watched before it is written, so that no change after this one goes unseen.
  watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ >= 0 &&
      ::inotify_add_watch(watch_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    ::close(watch_);
    watch_ = -1;
  }
  bool kept = found_;
  for (const uint8_t b : bytes_) kept = kept || b != 0;
  // Neither the data nor the frontend hold a table: the game reports the missing file itself.
  if (!kept) return true;
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes_.data()),
            static_cast<std::streamsize>(bytes_.size()));
  return static_cast<bool>(out.flush());
}

void SaveMemory::Take() {
  if (path_.empty()) return;
  bool written = watch_ < 0;
  // Events of a name in the folder; any of records.dat, whatever its case, means a look.
  alignas(inotify_event) char events[4096];
  for (ssize_t got; watch_ >= 0 && (got = ::read(watch_, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      std::string name = event->len > 0 ? event->name : "";
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      written = written || name == kRecordsName || (event->mask & IN_Q_OVERFLOW) != 0;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  if (written) ReadRecords(path_, bytes_);
}

}  // namespace host
