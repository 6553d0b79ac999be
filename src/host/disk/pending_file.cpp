/*
 * Makes a file's new version in a temporary beside it or, failing that, in memory with a duplicate
 * of the file's own descriptor. Begin chooses between the two, and inPlace_ then steers Read,
 * Write, Commit and Discard. A descriptor of 0 or more in fd_ marks a version under way; Commit,
 * Publish and Discard all end it. Errors mostly travel in errno, so it is saved across cleanup
 * calls that could change it. ReplaceFile, CreateFile and PublishFile run the whole sequence in
 * one call, while FolderLock is the caller's to take around it.
 */
#include "host/disk/pending_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace host {
namespace {

// A new version held in memory is written over the file before it grows past this, so that a
// huge file written over costs no more memory than this.
constexpr size_t kLargestHeld = size_t{16} << 20;

// write may take fewer bytes than asked, so the rest is offered again. A result of 0 also ends the
// loop, and may leave errno unset.
bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, bytes, n);
    if (put <= 0) return false;
    bytes += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

// pread leaves the descriptor's own offset alone. The end of the file and an error look the same
// here: a short count.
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
  // close may change errno, which Begin reads after a failed copy.
  const int error = errno;
  ::close(from);
  errno = error;
  return copied;
}

// The slash is kept so that a name can be appended directly: "data/records.dat" gives "data/".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// lstat looks at the name itself rather than what it leads to. A name that does not exist is no
// link.
bool LinkInPlace(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A device, a FIFO or a folder in the file's place: a rename would put a file in its place.
bool OtherInPlace(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
}

// The six letters mkostemp puts in place of XXXXXX.
bool TemporaryLetters(std::string_view s) {
  if (s.size() != 6) return false;
  for (const char c : s) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter) return false;
  }
  return true;
}

// Only ASCII letters change, whatever the locale.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    // Without the test for self-assignment, this would close the descriptor and then keep its dead
    // number.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with fd_ at -1, so its destructor neither closes the descriptor nor unlinks
// the temporary that now belongs here.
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
    // A version already under way here would otherwise leave its temporary in the folder and its
    // descriptor open.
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
  if (const int refused = PlaceRefused(path); refused != 0) return refused;
  // O_EXCL: the temporary is a new file, never one planted under its name.
  std::string temporary = FolderOf(path) + "." + BaseName(path) + ".XXXXXX";
  int error = 0;
  if (const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); fd < 0) {
    error = errno;
  } else {
    path_ = path;
    temporary_ = std::move(temporary);
    fd_ = fd;
    // mkostemp creates the file for its owner alone, so the permissions are set explicitly; the
    // mask drops the file type bits that a mode from stat carries.
    const bool copied = ::fchmod(fd, mode & 07777) == 0 &&
                        (bytes.whole ? WriteAll(fd, bytes.bytes.data(), bytes.bytes.size())
                                     : CopyFrom(readFrom, fd));
    if (copied) return 0;
    // Taken before Discard, whose close and unlink may change errno. EIO stands in when the
    // failure set none, since 0 would mean success.
    error = errno != 0 ? errno : EIO;
    Discard();
  }
  // No new version beside the file: the file itself written over, when it can be.
  struct stat st {};
  // The error returned is the one that kept the temporary from being made, not that of fstat.
  if (inPlace < 0 || ::fstat(inPlace, &st) != 0) return error;
  // A duplicate, so that closing fd_ later leaves the caller's descriptor open.
  const int fd = ::fcntl(inPlace, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return errno;
  path_ = path;
  fd_ = fd;
  inPlace_ = true;
  onDisk_ = static_cast<uint64_t>(st.st_size);
  return 0;
}

// In place, the answer is built in layers: zeros, the bytes on disk, then the held ones. With 100
// bytes on disk and 150 to 159 held, reading 80 at 90 gives 10 from disk, 50 zeros, 10 held and 10
// zeros. The count is then always full, where a temporary gives a short one at its end.
size_t PendingFile::Read(uint64_t at, void* out, size_t count) const {
  auto* bytes = static_cast<uint8_t*>(out);
  if (!inPlace_) return ReadAt(fd_, at, bytes, count);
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
    // Only the part inside the present size is accepted. With 100 bytes on disk, 50 written at 80
    // need room for 30 more; if that is refused, 20 are put.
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
    // The stretch grows to cover both: with 100 to 199 held, 50 bytes at 300 make it 100 to 349,
    // and 200 to 299 come from Read.
    from = std::min(from, heldAt_);
    to = std::max(to, heldAt_ + held_.size());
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
    // Emptied first, so that Read gives the file's bytes alone; the old held bytes are then laid
    // over them at their distance from the new start.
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
  // Later reads must find these bytes in the file, since they are no longer held.
  onDisk_ = std::max(onDisk_, heldAt_ + held_.size());
  held_.clear();
  return written;
}

bool PendingFile::Commit(bool replace) {
  if (fd_ < 0) return false;
  if (inPlace_) {
    const bool written = WriteHeld() && ::fdatasync(fd_) == 0;
    // Closed even when the write failed, so a failed commit cannot be tried again on this object.
    const bool closed = ::close(std::exchange(fd_, -1)) == 0;
    inPlace_ = false;
    return written && closed;
  }
  // The contents must reach the disk before the name does, or a power cut could leave the name on
  // an incomplete file.
  const bool flushed = ::fsync(fd_) == 0;
  const bool closed = ::close(std::exchange(fd_, -1)) == 0;
  // A hard link, unlike a rename, fails with EEXIST when anything has the name.
  const bool placed = flushed && closed &&
                      (replace ? ::rename(temporary_.c_str(), path_.c_str()) == 0
                               : ::link(temporary_.c_str(), path_.c_str()) == 0);
  // After a link the temporary is a second name for the same file and goes even on success; after
  // a rename it no longer exists.
  if (!placed || !replace) {
    const int error = errno;
    ::unlink(temporary_.c_str());
    errno = error;
    if (!placed) return false;
  }
  // The rename itself reaches the disk with the folder.
  if (const int folder = ::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  // The new version already has its name, so a folder that cannot be opened or flushed does not
  // make this a failure.
  return true;
}

void PendingFile::Discard() {
  // Commit and Publish leave fd_ at -1, so the destructor does nothing after them.
  if (fd_ < 0) return;
  ::close(std::exchange(fd_, -1));
  if (inPlace_) {
    inPlace_ = false;
    held_.clear();
    return;
  }
  ::unlink(temporary_.c_str());
}

int PendingFile::Publish() {
  if (fd_ < 0 || inPlace_) return -1;
  // Begin looked for a link too, but one may have appeared since. Unlike Commit, nothing is
  // flushed here.
  if (LinkInPlace(path_) || ::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const int error = LinkInPlace(path_) ? ELOOP : errno;
    Discard();
    errno = error;
    return -1;
  }
  // Handing the descriptor over also keeps the destructor from closing it. Its offset stands after
  // what Begin copied, ready for more.
  return std::exchange(fd_, -1);
}

bool FolderLock::Lock(const std::string& folder, int how) {
  // A lock already held is kept, without comparing its folder with the one asked for.
  if (Held()) return true;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int locked;
  do {
    // A signal can interrupt the wait, which is then taken up again.
    locked = ::flock(fd, how);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    ::close(fd);
    return false;
  }
  fd_ = Descriptor(fd);
  return true;
}

bool FolderLock::Take(const std::string& folder) {
  return Lock(folder, LOCK_EX);
}

bool FolderLock::TryTake(const std::string& folder) {
  return Lock(folder, LOCK_EX | LOCK_NB);
}

int ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode) {
  PendingFile file;
  FileContents contents;
  contents.bytes.assign(bytes.begin(), bytes.end());
  if (const int error = file.Begin(path, contents, path, mode); error != 0) return error;
  // A failure that left errno at 0 must not be returned as success.
  return file.Commit() ? 0 : (errno != 0 ? errno : EIO);
}

int CreateFile(const std::string& path, std::string_view bytes, mode_t mode) {
  PendingFile file;
  FileContents contents;
  contents.bytes.assign(bytes.begin(), bytes.end());
  if (const int error = file.Begin(path, contents, path, mode); error != 0) {
    // For a new file, a link or a device there simply means the name is taken. A regular file
    // passes Begin and gets the same EEXIST from the link in Commit.
    return error == ELOOP || error == EINVAL ? EEXIST : error;
  }
  return file.Commit(false) ? 0 : (errno != 0 ? errno : EIO);
}

int PublishFile(const std::string& path, mode_t mode) {
  PendingFile file;
  if (const int error = file.Begin(path, FileContents{}, path, mode); error != 0) {
    // Begin returns its error, while callers here expect -1 with errno, as from Publish.
    errno = error;
    return -1;
  }
  return file.Publish();
}

int PlaceRefused(const std::string& path) {
  if (LinkInPlace(path)) return ELOOP;
  if (OtherInPlace(path)) return EINVAL;
  return 0;
}

// stat follows the link, so one that leads to a terminal or a pipe is accepted. A link to a
// regular file, to a folder or to nothing gives ELOOP.
int StreamRefused(const std::string& path) {
  if (!LinkInPlace(path)) return 0;
  struct stat st {};
  const bool stream =
      ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
  return stream ? 0 : ELOOP;
}

std::string WriteProblem(int error) {
  if (error == ELOOP) return "a symbolic link is in its place, and a link is never written through";
  if (error == EINVAL) return "something other than a file is in its place";
  return std::strerror(error);
}

void RemoveLeftovers(const std::string& folder) {
  // A program that holds the lock may be writing a new version now.
  FolderLock lock;
  // The lock lasts until the function returns, so it covers the whole sweep.
  if (!lock.TryTake(folder)) return;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  // Entries are examined and removed relative to the open folder, without building paths.
  const int at = ::dirfd(dir);
  const time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // ".NAME.XXXXXX" of a file the programs write in a data folder.
    if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.' ||
        !TemporaryLetters(name.substr(name.size() - 6))) {
      continue;
    }
    // ".records.dat.aB3xYz" has 19 characters: the 11 after the first dot are "records.dat". The
    // shortest name let through has 9, with one character in the middle.
    const std::string of = Lower(name.substr(1, name.size() - 8));
    const bool records = of == "records.dat";
    if (!records && !of.ends_with(".rec")) continue;
    struct stat st {};
    if (::fstatat(at, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::getuid()) {
      // Links, folders and files of another user stay.
      continue;
    }
    // A session's new version is in its place a moment after it is made; the records' only
    // while the lock is held.
    if (!records && now - st.st_mtime < 60) continue;
    ::unlinkat(at, entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace host
