#include "host/libretro/libretro_records.h"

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

bool SaveMemory::Put(const std::string& folder) {
  path_ = (fs::path(folder) / kRecordsName).string();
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
  if (!path_.empty()) ReadRecords(path_, bytes_);
}

}  // namespace host
