#include "host/web/web_records.h"

#include <emscripten.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

EM_JS(void, PageStoreFolder, (), { Module.storePlayerFolder(); });

namespace host {
namespace {

// What a look at records.dat sees: its size and the time of its last write. A look costs one
// status of the file, however large the file is.
struct Look {
  uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  bool operator==(const Look&) const = default;
};

Look seen;
std::filesystem::path watched;

Look Records() {
  if (watched.empty()) return {};
  const std::filesystem::path& path = watched;
  std::error_code error;
  Look look;
  look.size = std::filesystem::file_size(path, error);
  if (error) return {};
  look.written = std::filesystem::last_write_time(path, error);
  return error ? Look{} : look;
}

}  // namespace

void WatchRecords(const std::string& folder) {
  watched =
      folder.empty() ? std::filesystem::path() : std::filesystem::path(folder) / "records.dat";
  seen = Records();
}

void StoreRecordsIfWritten() {
  const Look now = Records();
  if (now == seen) return;
  seen = now;
  PageStoreFolder();
}

}  // namespace host
