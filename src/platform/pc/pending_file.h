// A new version of a file, written beside it under a hidden temporary name and put in its place
// whole or not at all: flushed to disk and renamed over the file. A kill or a power cut at any
// moment leaves the file as it was or as it became, never a part of each.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/pc/file_cache.h"

namespace pc {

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
  // when they do not hold it whole, with the permissions mode. 0, or the errno.
  int Begin(const std::string& path, const FileContents& bytes, const std::string& readFrom,
            mode_t mode);
  bool Started() const { return fd_ >= 0; }
  // The new version, read and written with pread and pwrite.
  int Descriptor() const { return fd_; }
  // The new version in the file's place, flushed to disk with its folder. False when it cannot
  // be: the file is then as it was, and the new version is gone.
  bool Commit();
  // The new version removed; the file as it was.
  void Discard();

 private:
  std::string path_, temporary_;
  int fd_ = -1;
};

}  // namespace pc
