/*
 * Keeps a new version of a file apart from the old one until it is committed or discarded. Begin
 * copies the present bytes into a temporary file beside the original, and Commit flushes that and
 * renames it over the path. If this cannot be done and the caller gave an open descriptor, the
 * file itself is written over: Write gathers the changes in one stretch of memory, Read lays that
 * over the bytes on disk, and WriteHeld puts it down. A negative fd_ means nothing is pending;
 * inPlace_ tells the two ways apart.
 */
#include "platform/pc/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pc {
namespace {

// A new version held in memory is written over the file before it grows past this, so that a
// huge file written over costs no more memory than this.
constexpr size_t kLargestHeld = size_t{16} << 20;

// A write may take fewer bytes than asked, so the rest is tried again until all are out or one
// fails.
bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, bytes, n);
    if (put <= 0) return false;
    bytes += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

size_t ReadAt(int fd, uint64_t at, uint8_t* out, size_t count) {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd, out + got, count - got, static_cast<off_t>(at + got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

size_t WriteAt(int fd, uint64_t at, const uint8_t* in, size_t count) {
  size_t put = 0;
  while (put < count) {
    const ssize_t n = ::pwrite(fd, in + put, count - put, static_cast<off_t>(at + put));
    if (n <= 0) break;
    put += static_cast<size_t>(n);
  }
  return put;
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
  // Closing may change errno, which Begin reports as the reason.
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

// The source is left with fd_ at -1, so its destructor neither closes the file nor removes the
// temporary.
PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)),
      inPlace_(std::exchange(other.inPlace_, false)),
      held_(std::move(other.held_)),
      heldAt_(other.heldAt_),
      onDisk_(other.onDisk_) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    path_ = std::move(other.path_);
    temporary_ = std::move(other.temporary_);
    fd_ = std::exchange(other.fd_, -1);
    inPlace_ = std::exchange(other.inPlace_, false);
    held_ = std::move(other.held_);
    heldAt_ = other.heldAt_;
    onDisk_ = other.onDisk_;
  }
  return *this;
}

PendingFile::~PendingFile() {
  Discard();
}

int PendingFile::Begin(const std::string& path, const FileContents& bytes,
                       const std::string& readFrom, mode_t mode, int inPlace) {
  Discard();
  const size_t slash = path.rfind('/');
  // The temporary lies in the same folder because a rename cannot cross file systems: a/b.txt gets
  // a/.b.txt.XXXXXX, and mkostemp fills in the last six characters.
  std::string temporary = FolderOf(path) + "." +
                          (slash == std::string::npos ? path : path.substr(slash + 1)) + ".XXXXXX";
  int error = 0;
  if (const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); fd < 0) {
    error = errno;
  } else {
    // Set before the copy, so that Discard can close and remove the temporary if the copy fails.
    path_ = path;
    temporary_ = std::move(temporary);
    fd_ = fd;
    // mkostemp creates the file for its owner alone, so the wanted permissions are set here; the
    // mask drops the file type bits.
    const bool copied = ::fchmod(fd, mode & 07777) == 0 &&
                        (bytes.whole ? WriteAll(fd, bytes.bytes.data(), bytes.bytes.size())
                                     : CopyFrom(readFrom, fd));
    if (copied) return 0;
    // Taken before Discard, whose own calls may change errno.
    error = errno != 0 ? errno : EIO;
    Discard();
  }
  // No new version beside the file: the file itself written over, when it can be.
  struct stat st {};
  if (inPlace < 0 || ::fstat(inPlace, &st) != 0) return error;
  // A duplicate, so that closing it leaves the caller's descriptor open.
  const int fd = ::fcntl(inPlace, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return errno;
  path_ = path;
  fd_ = fd;
  inPlace_ = true;
  onDisk_ = static_cast<uint64_t>(st.st_size);
  return 0;
}

size_t PendingFile::Read(uint64_t at, void* out, size_t count) const {
  auto* bytes = static_cast<uint8_t*>(out);
  if (!inPlace_) return ReadAt(fd_, at, bytes, count);
  // Written over in place, a read always gives count bytes, with zeroes where there are none. With
  // 100 bytes on disk and 150 to 159 held, a read of 80 at 90 gives 10 from disk, 50 zeroes, the
  // 10 held and 10 zeroes.
  std::fill_n(bytes, count, uint8_t{0});
  if (at < onDisk_)
    ReadAt(fd_, at, bytes, static_cast<size_t>(std::min<uint64_t>(count, onDisk_ - at)));
  const uint64_t from = std::max(at, heldAt_), to = std::min(at + count, heldAt_ + held_.size());
  if (from < to) {
    std::copy_n(held_.data() + (from - heldAt_), to - from, bytes + (from - at));
  }
  return count;
}

size_t PendingFile::Write(uint64_t at, const void* in, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(in);
  if (!inPlace_) return WriteAt(fd_, at, bytes, count);
  size_t put = count;
  // What grows the file needs room on the disk now, as a DOS write that grows it does; the
  // room is taken without changing the file's size until the commit.
#if defined(FALLOC_FL_KEEP_SIZE) && !defined(__EMSCRIPTEN__)
  if (at + count > onDisk_ &&
      ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(onDisk_),
                  static_cast<off_t>(at + count - onDisk_)) != 0 &&
      errno != EOPNOTSUPP) {
    // Without room only the part inside the present size is taken: 30 bytes at 90 in a file of 100
    // are cut to 10.
    put = at < onDisk_ ? static_cast<size_t>(onDisk_ - at) : 0;
  }
#endif
  return Hold(at, bytes, put) ? put : 0;
}

// The bytes into the held version, which covers one stretch of the file: a write away from it
// widens it with the file's own bytes in between.
bool PendingFile::Hold(uint64_t at, const uint8_t* in, size_t count) {
  if (count == 0) return true;
  uint64_t from = at, to = at + count;
  if (!held_.empty()) {
    from = std::min(from, heldAt_);
    to = std::max(to, heldAt_ + held_.size());
    // A stretch that would pass the limit is written out first, and a new one starts with just
    // these bytes. Discard then drops only what is still held.
    if (to - from > kLargestHeld) {
      if (!WriteHeld()) return false;
      from = at;
      to = at + count;
    }
  }
  if (held_.empty()) {
    heldAt_ = from;
    held_.resize(static_cast<size_t>(to - from));
    Read(from, held_.data(), held_.size());
  } else if (from < heldAt_ || to > heldAt_ + held_.size()) {
    std::vector<uint8_t> wider(static_cast<size_t>(to - from));
    std::vector<uint8_t> old = std::move(held_);
    // Emptied so that Read gives the disk's bytes alone; the old held bytes are laid over them
    // next. With 100 to 109 held, 5 bytes at 120 widen the stretch to 100 to 124, and 110 to 119
    // come from the file.
    held_.clear();
    Read(from, wider.data(), wider.size());
    std::copy(old.begin(), old.end(), wider.begin() + static_cast<ptrdiff_t>(heldAt_ - from));
    held_ = std::move(wider);
    heldAt_ = from;
  }
  std::copy_n(in, count, held_.data() + (at - heldAt_));
  return true;
}

bool PendingFile::WriteHeld() {
  if (held_.empty()) return true;
  const bool written = WriteAt(fd_, heldAt_, held_.data(), held_.size()) == held_.size();
  onDisk_ = std::max(onDisk_, heldAt_ + held_.size());
  held_.clear();
  return written;
}

bool PendingFile::Commit() {
  if (fd_ < 0) return false;
  if (inPlace_) {
    const bool written = WriteHeld() && ::fdatasync(fd_) == 0;
    // Closed whatever the write gave, with fd_ already -1 so that Discard cannot close it again.
    const bool closed = ::close(std::exchange(fd_, -1)) == 0;
    inPlace_ = false;
    return written && closed;
  }
  // Flushed before the rename, or a crash could leave the new name on bytes that never reached the
  // disk.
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
  // The new version already stands under its name, so a folder that cannot be flushed does not
  // count as a failure.
  return true;
}

void PendingFile::Discard() {
  // After a commit or a move there is nothing to drop, so the destructor and Begin may call this
  // at any time.
  if (fd_ < 0) return;
  ::close(std::exchange(fd_, -1));
  // There is no temporary to remove here, and path_ names the real file, which must stay.
  if (inPlace_) {
    inPlace_ = false;
    held_.clear();
    return;
  }
  ::unlink(temporary_.c_str());
}

}  // namespace pc
