#include "host/disk/folder_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "host/disk/file_writes.h"
#include "pc/host_side.h"

namespace host {
namespace {

constexpr uint16_t kNotFound = 2, kAccessDenied = 5;

}  // namespace

FolderDisk::FolderDisk(std::vector<std::string> folders, bool watched)
    : cache_(std::move(folders), watched) {}

bool FolderDisk::Find(std::string_view name) {
  return cache_.Find(name) != nullptr;
}

// The slot filled with an open of the found file, as it is now.
uint16_t FolderDisk::Fill(File& file, FileCache::Found& found, bool forWriting) {
  // Like the read-only attribute: a file nobody may read is denied, root or not.
  if ((found.mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0) return kAccessDenied;
  auto contents = cache_.Contents(found);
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
  file.path = found.path;
  file.contents = std::move(contents);
  file.writable = forWriting;
  file.open = true;
  return 0;
}

uint16_t FolderDisk::FillForWriting(File& file, FileCache::Found& kept) {
  // A write never goes through a link to somewhere else.
  struct stat link {};
  if (::lstat(kept.path.c_str(), &link) != 0 || S_ISLNK(link.st_mode)) return kAccessDenied;
  if (kept.folder == 0) return Fill(file, kept, true);
  // Only the first folder is ever written: a file below it is written as its own copy there.
  FileCache::Found copy = kept;
  if (!cache_.CopyUp(copy)) return kAccessDenied;
  return Fill(file, copy, true);
}

// Before a handle is opened for writing: the folder written is this program's until the handle
// is closed, and what other programs committed before is what the lookup finds.
void FolderDisk::LockForWriting() {
  if (writeLock_.Held() || cache_.Folders().empty()) return;
  if (writeLock_.Take(cache_.Folders().front())) cache_.Expire();
}

// With no handle open for writing, the folder written is let go.
void FolderDisk::UnlockUnlessWriting() {
  if (writeLock_.Held() && std::none_of(std::begin(files_), std::end(files_),
                                        [](const File& f) { return f.open && f.writable; })) {
    writeLock_ = FolderLock{};
  }
}

// The slot emptied; its path keeps its room for the next open, and names the file until then.
void FolderDisk::Release(File& file) {
  file.open = false;
  file.writable = false;
  file.contents.reset();
  // A glyph's read, the most frequent, has neither.
  if (file.descriptor.Get() >= 0) file.descriptor = Descriptor{};
  if (file.written.Started()) file.written.Discard();
  UnlockUnlessWriting();
}

uint16_t FolderDisk::Open(int slot, std::string_view name, bool forWriting, uint32_t& size) {
  File& file = files_[slot];
  if (forWriting) LockForWriting();
  FileCache::Found* kept = cache_.Find(name);
  if (kept == nullptr) {
    UnlockUnlessWriting();
    return kNotFound;
  }
  const uint16_t error = forWriting ? FillForWriting(file, *kept) : Fill(file, *kept, false);
  if (error != 0) {
    file.path = kept->path;
    Release(file);
    return error;
  }
  // A DOS file size has 32 bits.
  size = file.contents->whole
             ? static_cast<uint32_t>(file.contents->bytes.size())
             : static_cast<uint32_t>(std::min<off_t>(file.contents->identity.size, UINT32_MAX));
  return 0;
}

uint32_t FolderDisk::Read(int slot, uint32_t at, void* out, uint32_t count) {
  File& file = files_[slot];
  auto* bytes = static_cast<uint8_t*>(out);
  if (file.written.Started()) return static_cast<uint32_t>(file.written.Read(at, bytes, count));
  if (file.contents->whole) {
    // The handle's size is the bytes' own.
    std::copy_n(file.contents->bytes.data() + at, count, bytes);
    return count;
  }
  uint32_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(file.descriptor.Get(), bytes + got, count - got, off_t{at} + got);
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  return got;
}

bool FolderDisk::BeginWrite(int slot) {
  File& file = files_[slot];
  struct stat st {};
  const mode_t mode = ::stat(file.path.c_str(), &st) == 0 ? st.st_mode : 0644;
  return file.written.Begin(file.path, *file.contents, file.path, mode, file.descriptor.Get()) == 0;
}

uint32_t FolderDisk::Write(int slot, uint32_t at, const void* in, uint32_t count) {
  return static_cast<uint32_t>(files_[slot].written.Write(at, in, count));
}

bool FolderDisk::Close(int slot, bool commit) {
  File& file = files_[slot];
  bool committed = true;
  if (commit && file.written.Started()) {
    committed = file.written.Commit();
    cache_.Forget(file.path);
  }
  Release(file);
  return committed;
}

bool FolderDisk::ThroughLink(int slot) const {
  struct stat st {};
  return ::lstat(files_[slot].path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

namespace {

// The disk made last, never destroyed at exit: a program still running on it is not torn down
// under it.
FolderDisk* standard = nullptr;

}  // namespace

void SetCurrentDirectory(std::vector<std::string> folders) {
  pc::AttachDisk(nullptr);
  delete std::exchange(standard, nullptr);
  if (!folders.empty()) RemoveLeftovers(folders.front());
  standard = new FolderDisk(std::move(folders));
  pc::AttachDisk(standard);
}

}  // namespace host
