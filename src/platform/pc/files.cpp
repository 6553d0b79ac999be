// DOS file handles over the current directory. Names are looked up without regard to case and
// name only regular files there: no path, no device.
//
// The game opens a font file for every character it draws, so the listing of the directory and
// the contents of the files are kept between opens. Each open still asks the system whether the
// directory and the file are the ones seen before; contents whose timestamps are too recent to
// tell a later change apart are read afresh every time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/internal.h"

namespace pc {
namespace {

constexpr uint16_t kNotFound = 2, kTooManyFiles = 4, kAccessDenied = 5, kBadHandle = 6;
constexpr int kFirstHandle = 5;  // 0..4 belong to DOS's standard devices
constexpr size_t kMaxOpen = 15;
// Longer than the coarsest timestamp tick of the file systems the game runs on.
constexpr int64_t kTimestampMarginNs = 100'000'000;

int64_t Ns(const timespec& t) {
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

int64_t NowNs() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return Ns(t);
}

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified = 0;
  int64_t changed = 0;

  Identity() = default;
  explicit Identity(const struct stat& st)
      : device(st.st_dev),
        inode(st.st_ino),
        size(st.st_size),
        modified(Ns(st.st_mtim)),
        changed(Ns(st.st_ctim)) {}
  bool operator==(const Identity&) const = default;
};

struct Contents {
  Identity identity;
  bool settled = false;  // last changed well before it was read: a later change shows
  int writable = -1;     // not asked yet
  std::vector<uint8_t> bytes;
};

struct Listing {
  Identity identity;
  bool settled = false;
  std::map<std::string, std::string> byLowerName;  // the first real name in name order
} listing;

struct OpenFile {
  std::string path;
  std::shared_ptr<Contents> contents;
  uint32_t position = 0;
  bool writable = false;
  int fd = -1;  // opened at the first write
};

std::map<std::string, std::shared_ptr<Contents>> cache;
std::map<int, OpenFile> openFiles;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Settled(const Identity& id, int64_t readAt) {
  return std::max(id.modified, id.changed) < readAt - kTimestampMarginNs;
}

void ListDirectory(const Identity& id) {
  const int64_t readAt = NowNs();
  listing.byLowerName.clear();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    const std::string name = entry.path().filename().string();
    auto [it, added] = listing.byLowerName.emplace(Lower(name), name);
    if (!added && name < it->second) it->second = name;
  }
  listing.identity = id;
  listing.settled = Settled(id, readAt);
}

bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The name in the current directory that equals `name` but for case. A settled listing that
// knows the name is taken as it is; the open that follows finds out when the file has gone.
bool FindFile(std::string_view name, bool relist, std::string& found) {
  const std::string wanted = Lower(name);
  auto it = listing.byLowerName.find(wanted);
  if (relist || !listing.settled || it == listing.byLowerName.end()) {
    struct stat st {};
    if (::stat(".", &st) != 0) return false;
    const Identity id(st);
    if (relist || !listing.settled || !(listing.identity == id)) ListDirectory(id);
    it = listing.byLowerName.find(wanted);
  }
  if (it == listing.byLowerName.end()) return false;
  found = it->second;
  return true;
}

std::shared_ptr<Contents> ContentsOf(const std::string& path, const struct stat& st) {
  const Identity id(st);
  auto& entry = cache[path];
  if (entry && entry->settled && entry->identity == id) return entry;
  const int64_t readAt = NowNs();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto fresh = std::make_shared<Contents>();
  fresh->bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < fresh->bytes.size()) {
    const ssize_t n = ::read(fd, fresh->bytes.data() + got, fresh->bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  fresh->bytes.resize(got);
  fresh->identity = id;
  fresh->settled = Settled(id, readAt) && got == static_cast<size_t>(st.st_size);
  entry = fresh;
  return entry;
}

bool Writable(Contents& contents, const std::string& path, const struct stat& st) {
  if (contents.writable < 0) {
    contents.writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
                        ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  }
  return contents.writable == 1;
}

OpenFile* Handle(int handle) {
  const auto it = openFiles.find(handle);
  return it == openFiles.end() ? nullptr : &it->second;
}

}  // namespace

void CloseAllFiles() {
  for (auto& [handle, file] : openFiles) {
    if (file.fd >= 0) ::close(file.fd);
  }
  openFiles.clear();
  cache.clear();
  listing = Listing{};
}

uint16_t FileOpen(std::string_view name, bool forWriting, int& handle) {
  if (!PlainName(name)) return kNotFound;
  std::string path;
  struct stat st {};
  bool found = FindFile(name, false, path) && ::stat(path.c_str(), &st) == 0;
  if (!found) found = FindFile(name, true, path) && ::stat(path.c_str(), &st) == 0;
  if (!found || !S_ISREG(st.st_mode)) return kNotFound;
  if (openFiles.size() >= kMaxOpen) return kTooManyFiles;
  auto contents = ContentsOf(path, st);
  if (!contents) return kAccessDenied;
  // The read-only attribute: a file nobody may write is denied to a write open, root or not.
  if (forWriting && !Writable(*contents, path, st)) return kAccessDenied;
  int h = kFirstHandle;
  while (openFiles.count(h) != 0) ++h;
  openFiles[h] = OpenFile{path, std::move(contents), 0, forWriting, -1};
  handle = h;
  return 0;
}

uint16_t FileRead(int handle, void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  const std::vector<uint8_t>& bytes = f->contents->bytes;
  if (f->position < bytes.size()) {
    got = std::min<uint32_t>(count, static_cast<uint32_t>(bytes.size() - f->position));
    std::copy_n(bytes.begin() + f->position, got, static_cast<uint8_t*>(buffer));
    f->position += got;
  }
  return 0;
}

uint16_t FileWrite(int handle, const void* buffer, uint32_t count, uint32_t& put) {
  put = 0;
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  if (!f->writable) return kAccessDenied;
  if (f->fd < 0) {
    f->fd = ::open(f->path.c_str(), O_RDWR | O_CLOEXEC);
    if (f->fd < 0) return kAccessDenied;
  }
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (put < count) {
    const ssize_t n = ::pwrite(f->fd, in + put, count - put, f->position + put);
    if (n <= 0) break;  // a full disk: the write comes up short, as under DOS
    put += static_cast<uint32_t>(n);
  }
  // This handle reads what it wrote; the next open reads the file again.
  auto mine = std::make_shared<Contents>(*f->contents);
  if (mine->bytes.size() < f->position + put) mine->bytes.resize(f->position + put);
  std::copy_n(in, put, mine->bytes.begin() + f->position);
  mine->settled = false;
  f->contents = mine;
  cache.erase(f->path);
  f->position += put;
  return 0;
}

uint16_t FileSeek(int handle, uint32_t position) {
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  f->position = position;
  return 0;
}

uint16_t FilePosition(int handle, uint32_t& position) {
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  position = f->position;
  return 0;
}

uint16_t FileSize(int handle, uint32_t& size) {
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  size = static_cast<uint32_t>(f->contents->bytes.size());
  return 0;
}

uint16_t FileClose(int handle) {
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  if (f->fd >= 0) ::close(f->fd);
  openFiles.erase(handle);
  return 0;
}

}  // namespace pc
