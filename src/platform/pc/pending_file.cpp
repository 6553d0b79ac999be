#include "platform/pc/pending_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace pc {
namespace {

bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, bytes, n);
    if (put <= 0) return false;
    bytes += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

// The file at path copied into fd a block at a time.
bool CopyFrom(const std::string& path, int fd) {
  const int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (from < 0) return false;
  std::vector<uint8_t> block(1 << 16);
  bool copied = true;
  for (;;) {
    const ssize_t got = ::read(from, block.data(), block.size());
    if (got == 0) break;
    if (got < 0 || !WriteAll(fd, block.data(), static_cast<size_t>(got))) {
      copied = false;
      break;
    }
  }
  const int error = errno;
  ::close(from);
  errno = error;
  return copied;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

}  // namespace

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    path_ = std::move(other.path_);
    temporary_ = std::move(other.temporary_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

PendingFile::~PendingFile() {
  Discard();
}

int PendingFile::Begin(const std::string& path, const FileContents& bytes,
                       const std::string& readFrom, mode_t mode) {
  Discard();
  const size_t slash = path.rfind('/');
  std::string temporary = FolderOf(path) + "." +
                          (slash == std::string::npos ? path : path.substr(slash + 1)) + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  path_ = path;
  temporary_ = std::move(temporary);
  fd_ = fd;
  const bool copied =
      ::fchmod(fd, mode & 07777) == 0 &&
      (bytes.whole ? WriteAll(fd, bytes.bytes.data(), bytes.bytes.size()) : CopyFrom(readFrom, fd));
  if (!copied) {
    const int error = errno != 0 ? errno : EIO;
    Discard();
    return error;
  }
  return 0;
}

bool PendingFile::Commit() {
  if (fd_ < 0) return false;
  const bool flushed = ::fsync(fd_) == 0;
  const bool closed = ::close(std::exchange(fd_, -1)) == 0;
  if (!flushed || !closed || ::rename(temporary_.c_str(), path_.c_str()) != 0) {
    ::unlink(temporary_.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  if (const int folder = ::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

void PendingFile::Discard() {
  if (fd_ < 0) return;
  ::close(std::exchange(fd_, -1));
  ::unlink(temporary_.c_str());
}

}  // namespace pc
