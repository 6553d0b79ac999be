/*
 * Packs the player's files into a tar and unpacks them again, with one set of rules for both ways:
 * IsPlayerFile decides on the name and SizeProblem on the size. Each direction first gathers all
 * its files in memory, in a map from path to contents, and writes only when the whole set has
 * passed. Export then builds the tar in a string and replaces the target file once; import makes
 * the folders it needs and replaces the files one by one.
 */
#include "host/shared/player_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string_view>
#include <system_error>

#include "host/disk/file_writes.h"
#include "host/shared/printable.h"

namespace host {
namespace {

constexpr uintmax_t kRecordsSize = 45;
constexpr uintmax_t kMaxRecordsBytes = 64 * 1024;
constexpr uintmax_t kMaxFileBytes = 64 * 1024 * 1024;
constexpr size_t kMaxFiles = 1000;

using Files = std::map<std::string, std::string>;
using Archive = std::unique_ptr<archive, int (*)(archive*)>;

// The table at the top of the folder or one further down; the slash keeps a name such as
// myrecords.dat from counting as one.
bool IsTable(const std::string& path) {
  return path == "records.dat" || path.ends_with("/records.dat");
}

// What is wrong with a file's size, or empty.
std::string SizeProblem(const std::string& path, uintmax_t size) {
  if (size > kMaxFileBytes) return Printable(path) + " is larger than 64 MiB";
  if (IsTable(path) && (size < kRecordsSize || size > kMaxRecordsBytes)) {
    return Printable(path) + " holds " + std::to_string(size) +
           " bytes, not a table of high scores (45 bytes)";
  }
  return {};
}

// Called by libarchive with each block of the finished tar; returning the full count tells it that
// nothing is left to write again.
la_ssize_t Append(archive*, void* to, const void* bytes, size_t count) {
  static_cast<std::string*>(to)->append(static_cast<const char*>(bytes), count);
  return static_cast<la_ssize_t>(count);
}

}  // namespace

// A name cannot start with a dot, which rules out "..", and a path cannot start with a slash, so
// an accepted path stays below the folder. The limit of 100 is the length of the name field in a
// ustar header.
bool IsPlayerFile(const std::string& path) {
  static const std::regex kPlayerFile(
      "records\\.dat|(mods|scores)/[A-Za-z0-9_-][A-Za-z0-9._-]*/records\\.dat|"
      "([A-Za-z0-9_-][A-Za-z0-9._-]*/)?[A-Za-z0-9_-][A-Za-z0-9._-]*\\.(rec|png)");
  return path.size() <= 100 && std::regex_match(path, kPlayerFile);
}

bool ExportPlayerFolder(const std::string& folder, const std::string& file, std::string& problem) {
  namespace fs = std::filesystem;
  Files files;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, error), end;
  for (; !error && it != end; it.increment(error)) {
    // Depth 0 is the folder itself, so scores/NAME/records.dat lies at depth 2, the deepest an
    // accepted path goes; folders found there are not entered.
    if (it.depth() >= 2) it.disable_recursion_pending();
    // The status of the link itself, not of what it points to, so that a link fails the test for a
    // regular file below.
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    const std::string path = fs::relative(it->path(), folder, error).generic_string();
    if (error) break;
    if (!fs::is_regular_file(status) || !IsPlayerFile(path)) continue;
    if (const std::string wrong = SizeProblem(path, it->file_size(error)); !wrong.empty()) {
      problem = wrong + " and is left out";
      return false;
    }
    std::ifstream in(it->path(), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that did not open gives no bytes but leaves the stream failed, which tells it from an
    // empty one.
    if (!in.good() && !in.eof()) {
      problem = "cannot read " + Printable(path);
      return false;
    }
    files[path] = std::move(bytes);
    if (files.size() > kMaxFiles) {
      problem = "more than 1000 files in " + Printable(folder);
      return false;
    }
  }
  if (error) {
    problem = "cannot read " + Printable(folder) + ": " + error.message();
    return false;
  }

  // Declared before the writer and so destroyed after it: freeing the writer on an early return
  // may still append here.
  std::string out;
  const Archive writer(archive_write_new(), archive_write_free);
  archive_write_set_format_ustar(writer.get());
  // Without this the last block would be filled up with zeros to libarchive's full block size.
  archive_write_set_bytes_in_last_block(writer.get(), 1);
  archive_write_open(writer.get(), &out, nullptr, Append, nullptr);
  const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                       archive_entry_free);
  // The map gives the entries in path order, and no time or owner is set on them.
  for (const auto& [path, bytes] : files) {
    archive_entry_clear(entry.get());
    archive_entry_set_pathname(entry.get(), path.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK ||
        archive_write_data(writer.get(), bytes.data(), bytes.size()) !=
            static_cast<la_ssize_t>(bytes.size())) {
      problem = archive_error_string(writer.get());
      return false;
    }
  }
  // Closing writes the end of the archive and what is still buffered, so out is complete only
  // after it.
  archive_write_close(writer.get());
  if (const int failed = host::ReplaceFile(file, out); failed != 0) {
    problem = "cannot write " + Printable(file) + ": " + host::WriteProblem(failed);
    return false;
  }
  return true;
}

bool ImportPlayerFolder(const std::string& file, const std::string& folder, bool& damaged,
                        std::string& problem) {
  namespace fs = std::filesystem;
  // Holds for the checks that follow; cleared once they have all passed, just before the first
  // write.
  damaged = true;
  const Archive reader(archive_read_new(), archive_read_free);
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_filename(reader.get(), file.c_str(), 16384) != ARCHIVE_OK) {
    problem = Printable(file) + ": " + Printable(archive_error_string(reader.get()));
    damaged = errno != ENOENT && errno != EACCES;
    return false;
  }
  Files files;
  archive_entry* entry = nullptr;
  int read = ARCHIVE_OK;
  while ((read = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    // An entry without a name becomes an empty path, which IsPlayerFile refuses. Leading "./" is
    // dropped, so "./a.png" is taken as "a.png".
    std::string path = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    while (path.starts_with("./")) path.erase(0, 2);
    // Passed over whatever its name: the folders needed are made from the paths of the accepted
    // files.
    if (archive_entry_filetype(entry) == AE_IFDIR) continue;
    // A hard link can be marked as a regular file, so it is asked about separately.
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr) {
      problem = Printable(path) + " is not a plain file";
      return false;
    }
    if (!IsPlayerFile(path)) {
      problem = Printable(path) + " is not one of the player's files";
      return false;
    }
    // Checked before the buffer is made, since the header alone decides how much memory is taken.
    // A negative size is passed on as 0 to avoid a huge unsigned value, and is then refused by its
    // own test.
    const la_int64_t size = archive_entry_size(entry);
    if (const std::string wrong =
            SizeProblem(path, static_cast<uintmax_t>(std::max<la_int64_t>(size, 0)));
        size < 0 || !wrong.empty()) {
      problem = wrong;
      return false;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    if (archive_read_data(reader.get(), bytes.data(), bytes.size()) != size) {
      problem = Printable(file) + " is cut short";
      return false;
    }
    // A path that comes twice keeps its later contents and counts once.
    files[path] = std::move(bytes);
    if (files.size() > kMaxFiles) {
      problem = "more than 1000 files in " + Printable(file);
      return false;
    }
  }
  // The loop stops at any result but ARCHIVE_OK, so a mere warning from libarchive refuses the tar
  // as well.
  if (read != ARCHIVE_EOF) {
    problem = Printable(file) + ": " + Printable(archive_error_string(reader.get()));
    return false;
  }
  if (files.empty()) {
    problem = Printable(file) + " holds none of the player's files";
    return false;
  }

  damaged = false;
  for (const auto& [path, bytes] : files) {
    // The folders on the way are made, and must be folders, not links to elsewhere.
    const fs::path target = fs::path(folder) / path;
    fs::path at = folder;
    // For scores/A/records.dat this visits scores, then scores/A; a file at the top has no parent,
    // and the loop does nothing.
    for (const fs::path& part : fs::path(path).parent_path()) {
      at /= part;
      struct stat status;
      if (::lstat(at.c_str(), &status) != 0 && ::mkdir(at.c_str(), 0755) != 0) {
        problem = "cannot make " + Printable(at.string()) + ": " + host::WriteProblem(errno);
        return false;
      }
      // Looked at again whether it was just made or already there; lstat does not follow a link,
      // so a link to a folder is refused too.
      if (::lstat(at.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        problem = Printable(at.string()) + " is not a folder";
        return false;
      }
    }
    // A failure here ends the import, and the files already replaced stay replaced.
    if (const int failed = host::ReplaceFile(target.string(), bytes); failed != 0) {
      problem = "cannot write " + Printable(target.string()) + ": " + host::WriteProblem(failed);
      return false;
    }
  }
  return true;
}

}  // namespace host
