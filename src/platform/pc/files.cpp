// DOS file handles over the current directory, a lookup over folders. Names are looked up without
// regard to case and name only regular files there: no path, no device. What is read is kept in
// the file cache.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/pc/internal.h"

namespace pc {
namespace {

constexpr uint16_t kNotFound = 2, kTooManyFiles = 4, kAccessDenied = 5, kBadHandle = 6;
// What the run time reports for a disk write error, here a file that cannot take its new contents.
constexpr uint16_t kWriteFailed = 101;
constexpr int kFirstHandle = 5;  // 0..4 belong to DOS's standard devices
constexpr size_t kMaxOpen = 15;

bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || c == ':' || c == '\0'; });
}

OpenFile* Handle(int handle) {
  auto& open = State().openFiles;
  const auto it = open.find(handle);
  return it == open.end() ? nullptr : &it->second;
}

}  // namespace

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

// A handle's writes: into the file's place, or, after a short write, nowhere.
bool Commit(OpenFile& f) {
  if (!f.written.Started()) return true;
  if (f.writeFailed) {
    f.written.Discard();
    return true;
  }
  const bool committed = f.written.Commit();
  State().fileCache.Forget(f.path);
  return committed;
}

void CloseAllFiles() {
  Machine& m = State();
  for (auto& [handle, file] : m.openFiles) Commit(file);
  m.openFiles.clear();
  m.fileCache = FileCache{m.fileCache.Folders()};
}

void SetCurrentDirectory(std::vector<std::string> folders) {
  Machine& m = State();
  m.openFiles.clear();
  m.fileCache = FileCache{std::move(folders)};
}

uint16_t FileOpen(std::string_view name, bool forWriting, int& handle) {
  Machine& m = State();
  if (!PlainName(name)) return kNotFound;
  FileCache::Found* kept = m.fileCache.Find(name);
  if (kept == nullptr) return kNotFound;
  if (m.openFiles.size() >= kMaxOpen) return kTooManyFiles;
  // A write never goes through a link to somewhere else.
  struct stat link {};
  if (forWriting && (::lstat(kept->path.c_str(), &link) != 0 || S_ISLNK(link.st_mode))) {
    return kAccessDenied;
  }
  // Only the first folder is ever written: a file below it is written as its own copy there.
  FileCache::Found copy;
  if (forWriting && kept->folder != 0) {
    copy = *kept;
    if (!m.fileCache.CopyUp(copy)) return kAccessDenied;
    kept = &copy;
  }
  FileCache::Found& found = *kept;
  auto contents = m.fileCache.Contents(found);
  if (!contents) return kAccessDenied;
  // The read-only attribute: a file nobody may write is denied to a write open, root or not.
  if (forWriting && !FileCache::Writable(found, *contents)) return kAccessDenied;
  OpenFile file;
  if (!contents->whole) {
    file.descriptor = Descriptor(::open(found.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.descriptor.Get() < 0) return kAccessDenied;
  }
  // A DOS file size has 32 bits.
  file.size = static_cast<uint32_t>(std::min<off_t>(found.identity.size, UINT32_MAX));
  if (contents->whole) file.size = static_cast<uint32_t>(contents->bytes.size());
  file.path = found.path;
  file.contents = std::move(contents);
  file.writable = forWriting;
  int h = kFirstHandle;
  while (m.openFiles.count(h) != 0) ++h;
  PutReusing(m.openFiles, m.spareFile, h, std::move(file));
  handle = h;
  return 0;
}

uint16_t FileRead(int handle, void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  if (f->position >= f->size) return 0;
  const uint32_t want = std::min(count, f->size - f->position);
  auto* out = static_cast<uint8_t*>(buffer);
  const int fd = f->written.Started() ? f->written.Descriptor() : f->descriptor.Get();
  if (fd < 0) {
    // Held whole, and this handle's size is the bytes' own.
    got = want;
    std::copy_n(f->contents->bytes.data() + f->position, got, out);
  } else {
    while (got < want) {
      const ssize_t n = ::pread(fd, out + got, want - got, off_t{f->position} + got);
      if (n <= 0) break;
      got += static_cast<uint32_t>(n);
    }
  }
  f->position += got;
  return 0;
}

uint16_t FileWrite(int handle, const void* buffer, uint32_t count, uint32_t& put) {
  put = 0;
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  if (!f->writable) return kAccessDenied;
  if (!f->written.Started()) {
    struct stat st {};
    const mode_t mode = ::stat(f->path.c_str(), &st) == 0 ? st.st_mode : 0644;
    const int error = f->written.Begin(f->path, *f->contents, f->path, mode);
    // A full disk: the write comes up short, as under DOS.
    if (error == ENOSPC || error == EDQUOT) f->writeFailed = true;
    if (error != 0) return f->writeFailed ? 0 : kAccessDenied;
  }
  if (f->writeFailed) return 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (put < count) {
    const ssize_t n =
        ::pwrite(f->written.Descriptor(), in + put, count - put, off_t{f->position} + put);
    if (n <= 0) break;
    put += static_cast<uint32_t>(n);
  }
  if (put < count) f->writeFailed = true;
  f->position += put;
  f->size = std::max(f->size, f->position);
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
  size = f->size;
  return 0;
}

uint16_t FileClose(int handle) {
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  const bool committed = Commit(*f);
  Machine& m = State();
  TakeOutKeeping(m.openFiles, m.spareFile, m.openFiles.find(handle));
  return committed ? 0 : kWriteFailed;
}

}  // namespace pc
