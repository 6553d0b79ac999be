// A new version of a file, written beside it under a hidden temporary name and put in its place
// whole or not at all: flushed to disk and renamed over the file. A kill or a power cut at any
// moment leaves the file as it was or as it became, never a part of each.
//
// Where no new file can be made beside it (a folder that takes no new file, a full disk), but
// the file itself can be written, the new version is held in memory instead and written over
// the file in one go when it is committed: the file is written wherever DOS could write it, and
// a kill before the commit still leaves it as it was.
//
// Every file any of the programs writes goes this way, and none is written through a symbolic
// link: a link in the file's place is refused (ELOOP), and the rename replaces the name, never
// what a link names.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/file_cache.h"
#include "host/disk/file_writes.h"

namespace host {

// A descriptor of the host system, closed when its owner goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  ~Descriptor();
  int Get() const { return fd_; }

 private:
  int fd_ = -1;
};

class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // A version never committed is removed.
  ~PendingFile();

  // Called by the file service at a handle's first write and by the copy into the first folder:
  // the new version of the file at path starts as a copy of bytes, or of the file at readFrom
  // when they do not hold it whole, with the permissions mode. inPlace, when not -1, is a
  // descriptor of the file itself open for writing, the way to write it when no new version can
  // be made beside it. 0, or the errno: ELOOP when a symbolic link is in the file's place.
  int Begin(const std::string& path, const FileContents& bytes, const std::string& readFrom,
            mode_t mode, int inPlace = -1);
  bool Started() const { return fd_ >= 0; }
  // Whether the new version is held to be written over the file (for tests).
  bool InPlace() const { return inPlace_; }
  // count bytes of the new version at `at`, the file's own where this version wrote none
  // (zeros past the end); what was read.
  size_t Read(uint64_t at, void* out, size_t count) const;
  // count bytes written into the new version at `at`; what was put, short on a full disk.
  size_t Write(uint64_t at, const void* in, size_t count);
  // The new version in the file's place, flushed to disk with its folder. False, with errno,
  // when it cannot be: the file is then as it was (written over in place: as far as the disk
  // took it), and the new version is gone. Unless replace, it is put there only when nothing has
  // the name yet (EEXIST).
  bool Commit(bool replace = true);
  // The new version removed; the file as it was.
  void Discard();
  // The new version put in the file's place at once, to be written on (a session being
  // recorded, kept whole so far at every moment): its descriptor, now the caller's to close; -1,
  // with errno, when it cannot be.
  int Publish();

 private:
  bool Hold(uint64_t at, const uint8_t* in, size_t count);
  bool WriteHeld();

  std::string path_, temporary_;
  int fd_ = -1;
  bool inPlace_ = false;
  // In place: what the file is to hold from heldAt_ on, and how far the file reaches on disk.
  std::vector<uint8_t> held_;
  uint64_t heldAt_ = 0;
  uint64_t onDisk_ = 0;
};

// The advisory lock on a folder that a program holds while it reads a file there, changes it and
// puts the new version in its place, so that a second program on the same folder reads the file
// only once the first has committed its change, and neither loses the other's. Released with the
// object.
class FolderLock {
 public:
  // Waits for the lock on folder; false when the folder cannot be locked at all (no such folder,
  // a file system without locks), which leaves the program unguarded rather than stopped.
  bool Take(const std::string& folder);
  // The lock when no other program holds it; false at once otherwise.
  bool TryTake(const std::string& folder);
  bool Held() const { return fd_.Get() >= 0; }

 private:
  bool Lock(const std::string& folder, int how);
  Descriptor fd_;
};

}  // namespace host
