// DOS file handles over the current directory, a lookup over folders. Names are looked up without
// regard to case and name only regular files there: no path, no device. What is read is kept in
// the file cache.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <utility>

#include "pc/internal.h"

namespace pc {
namespace {

constexpr uint16_t kNotFound = 2, kTooManyFiles = 4, kAccessDenied = 5, kBadHandle = 6;
// What the run time reports for a disk write error, here a file that cannot take its new contents.
constexpr uint16_t kWriteFailed = 101;

bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || c == ':' || c == '\0'; });
}

OpenFile* Handle(int handle, bool writes = false) {
  const int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxOpenFiles) return nullptr;
  Machine& m = State();
  OpenFile& f = m.openFiles[slot];
  if (!f.open) return nullptr;
  m.lastFileSlot = slot;
  m.lastFileWrote = writes;
  return &f;
}

// With no handle open for writing, the folder written is let go.
void UnlockUnlessWriting() {
  Machine& m = State();
  if (m.writeLock.Held() && std::none_of(std::begin(m.openFiles), std::end(m.openFiles),
                                         [](const OpenFile& o) { return o.open && o.writable; })) {
    m.writeLock = FolderLock{};
  }
}

// The slot emptied; its strings keep their room for the next open.
void Vacate(OpenFile& f) {
  f.open = false;
  f.contents.reset();
  f.descriptor = Descriptor{};
  f.written.Discard();
  UnlockUnlessWriting();
}

// Before a handle is opened for writing: the folder written is this program's until the handle
// is closed, and what other programs committed before is what the lookup finds.
void LockForWriting() {
  Machine& m = State();
  if (m.writeLock.Held() || m.fileCache.Folders().empty()) return;
  if (m.writeLock.Take(m.fileCache.Folders().front())) m.fileCache.Expire();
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
  for (OpenFile& file : m.openFiles) {
    if (!file.open) continue;
    Commit(file);
    Vacate(file);
  }
  m.fileCache = FileCache{m.fileCache.Folders()};
}

void SetCurrentDirectory(std::vector<std::string> folders) {
  Machine& m = State();
  for (OpenFile& file : m.openFiles) Vacate(file);
  if (!folders.empty()) RemoveLeftovers(folders.front());
  m.fileCache = FileCache{std::move(folders)};
}

namespace {

// The handle's slot filled with an open of the found file, as it is now.
uint16_t Fill(OpenFile& file, FileCache::Found& found, bool forWriting) {
  FileCache& cache = State().fileCache;
  // Like the read-only attribute: a file nobody may read is denied, root or not.
  if ((found.mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0) return kAccessDenied;
  auto contents = cache.Contents(found);
  if (!contents) return kAccessDenied;
  // The read-only attribute: a file nobody may write is denied to a write open, root or not.
  if (forWriting && !FileCache::Writable(found, *contents)) return kAccessDenied;
  // A write open holds the file open for writing, so that whatever denies the write denies it
  // here, as under DOS, and never at a write after the game was played: where no new version can
  // be made beside the file, it is written over through this descriptor.
  if (forWriting || !contents->whole) {
    file.descriptor = Descriptor(
        ::open(found.path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW));
    if (file.descriptor.Get() < 0) return kAccessDenied;
  }
  if (!contents->whole) {
    // A DOS file size has 32 bits.
    file.size = static_cast<uint32_t>(std::min<off_t>(found.identity.size, UINT32_MAX));
  } else {
    file.size = static_cast<uint32_t>(contents->bytes.size());
  }
  file.path = found.path;
  file.contents = std::move(contents);
  file.position = 0;
  file.writable = forWriting;
  file.writeFailed = false;
  file.open = true;
  return 0;
}

uint16_t FillForWriting(OpenFile& file, FileCache::Found& kept) {
  // A write never goes through a link to somewhere else.
  struct stat link {};
  if (::lstat(kept.path.c_str(), &link) != 0 || S_ISLNK(link.st_mode)) return kAccessDenied;
  if (kept.folder == 0) return Fill(file, kept, true);
  // Only the first folder is ever written: a file below it is written as its own copy there.
  FileCache::Found copy = kept;
  if (!State().fileCache.CopyUp(copy)) return kAccessDenied;
  return Fill(file, copy, true);
}

}  // namespace

namespace {

uint16_t Open(std::string_view name, bool forWriting, int& handle) {
  Machine& m = State();
  if (!PlainName(name)) return kNotFound;
  if (forWriting) LockForWriting();
  FileCache::Found* kept = m.fileCache.Find(name);
  OpenFile* slot = std::find_if(std::begin(m.openFiles), std::end(m.openFiles),
                                [](const OpenFile& f) { return !f.open; });
  m.lastFileSlot = -1;
  m.lastFileWrote = forWriting;
  if (kept == nullptr || slot == std::end(m.openFiles)) {
    m.openFailed = name;
    UnlockUnlessWriting();
    return kept == nullptr ? kNotFound : kTooManyFiles;
  }
  const uint16_t error = forWriting ? FillForWriting(*slot, *kept) : Fill(*slot, *kept, false);
  if (error != 0) {
    m.openFailed = kept->path;
    Vacate(*slot);
    return error;
  }
  m.lastFileSlot = static_cast<int>(slot - std::begin(m.openFiles));
  handle = kFirstHandle + m.lastFileSlot;
  return 0;
}

}  // namespace

uint16_t FileOpen(std::string_view name, bool forWriting, int& handle) {
  const uint16_t error = Open(name, forWriting, handle);
  Machine& m = State();
  // The watch's own opens go unreported.
  if (m.openWatch != nullptr && !m.watchingOpen) {
    m.watchingOpen = true;
    m.openWatch(name, forWriting, error, error == 0 ? handle : -1);
    m.watchingOpen = false;
  }
  return error;
}

uint16_t FileRead(int handle, void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  if (f->position >= f->size) return 0;
  const uint32_t want = std::min(count, f->size - f->position);
  auto* out = static_cast<uint8_t*>(buffer);
  if (f->written.Started()) {
    got = static_cast<uint32_t>(f->written.Read(f->position, out, want));
  } else if (f->contents->whole) {
    // This handle's size is the bytes' own.
    got = want;
    std::copy_n(f->contents->bytes.data() + f->position, got, out);
  } else {
    while (got < want) {
      const ssize_t n =
          ::pread(f->descriptor.Get(), out + got, want - got, off_t{f->position} + got);
      if (n <= 0) break;
      got += static_cast<uint32_t>(n);
    }
  }
  f->position += got;
  return 0;
}

uint16_t FileWrite(int handle, const void* buffer, uint32_t count, uint32_t& put) {
  put = 0;
  OpenFile* f = Handle(handle, true);
  if (f == nullptr) return kBadHandle;
  if (!f->writable) return kAccessDenied;
  if (!f->written.Started()) {
    struct stat st {};
    const mode_t mode = ::stat(f->path.c_str(), &st) == 0 ? st.st_mode : 0644;
    // The open found the file writable, so a new version that cannot be had at all is a disk
    // that takes nothing: the write comes up short, as under DOS.
    if (f->written.Begin(f->path, *f->contents, f->path, mode, f->descriptor.Get()) != 0) {
      f->writeFailed = true;
    }
  }
  if (f->writeFailed) return 0;
  put = static_cast<uint32_t>(f->written.Write(f->position, buffer, count));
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

bool OpenedThroughLink(int handle) {
  const OpenFile* f = Handle(handle);
  struct stat st {};
  return f != nullptr && ::lstat(f->path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

uint16_t FileClose(int handle) {
  OpenFile* f = Handle(handle, true);
  if (f == nullptr) return kBadHandle;
  const bool committed = Commit(*f);
  Vacate(*f);
  return committed ? 0 : kWriteFailed;
}

void KeepFailedFile() {
  Machine& m = State();
  const std::string& path = m.lastFileSlot < 0 ? m.openFailed : m.openFiles[m.lastFileSlot].path;
  if (path.empty()) return;
  const char* doing = m.lastFileSlot < 0 ? (m.lastFileWrote ? "opening to write " : "opening ")
                      : m.lastFileWrote  ? "writing "
                                         : "reading ";
  m.failedFile = doing + path;
}

const std::string& FailedFile() {
  return State().failedFile;
}

}  // namespace pc
