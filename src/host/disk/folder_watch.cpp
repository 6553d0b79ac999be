#include "host/disk/folder_watch.h"

#include <utility>

#if defined(__linux__)
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#endif

namespace host {

FolderWatch::FolderWatch(std::vector<std::string> folders, bool on)
    : folders_(std::move(folders)), off_(!on) {}

FolderWatch::FolderWatch(FolderWatch&& other) noexcept
    : folders_(std::move(other.folders_)),
      watches_(std::move(other.watches_)),
      fd_(std::exchange(other.fd_, -1)),
      off_(other.off_) {}

FolderWatch& FolderWatch::operator=(FolderWatch&& other) noexcept {
  if (this != &other) {
    FolderWatch gone(std::move(*this));
    folders_ = std::move(other.folders_);
    watches_ = std::move(other.watches_);
    fd_ = std::exchange(other.fd_, -1);
    off_ = other.off_;
  }
  return *this;
}

#if defined(__linux__)
namespace {

// What can change an answer about a folder's files. Reading a file or a listing reports nothing.
constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                              IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// After these the folder's watch is gone, or no longer follows the folder's path, or reports
// were dropped: the watch starts afresh.
constexpr uint32_t kLost = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT | IN_Q_OVERFLOW;

// File systems where every change passes through this machine's kernel, so that a watch sees
// it; on others (network and user-space file systems) a change may come from elsewhere unseen.
bool EveryChangeSeen(const struct statfs& fs) {
  static constexpr decltype(fs.f_type) kSeen[] = {
      EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, F2FS_SUPER_MAGIC, OVERLAYFS_SUPER_MAGIC,
      TMPFS_MAGIC,      RAMFS_MAGIC,     MSDOS_SUPER_MAGIC, EXFAT_SUPER_MAGIC};
  return std::find(std::begin(kSeen), std::end(kSeen), fs.f_type) != std::end(kSeen);
}

// The descriptor of the last watch gone, its watches removed. Closing a descriptor whose watches
// were removed a moment ago waits for the system to let go of them, some milliseconds, so the
// next watch takes it instead: a machine made afresh costs no wait.
int spare = -1;

}  // namespace

FolderWatch::~FolderWatch() {
  Release();
}

void FolderWatch::Unwatch() {
  for (int& watch : watches_) {
    if (watch >= 0) ::inotify_rm_watch(fd_, watch);
    watch = -1;
  }
  // What was reported before, and the ends of the watches just removed.
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0 && !(n < 0 && errno == EINTR)) break;
  }
}

void FolderWatch::Release() {
  if (fd_ < 0) return;
  Unwatch();
  if (spare >= 0) ::close(spare);
  spare = std::exchange(fd_, -1);
}

bool FolderWatch::Add(size_t i) {
  struct statfs fs {};
  if (::statfs(folders_[i].c_str(), &fs) != 0) return false;
  if (!EveryChangeSeen(fs)) {
    off_ = true;
    return false;
  }
  watches_[i] = ::inotify_add_watch(fd_, folders_[i].c_str(), kChanges | IN_ONLYDIR);
  return watches_[i] >= 0;
}

// Whether anything was reported; a lost watch removes them all, to start again.
bool FolderWatch::ReadReports() {
  alignas(inotify_event) char buffer[4096];
  bool reported = false;
  bool lost = false;
  while (!lost) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      lost = n < 0 && errno != EAGAIN;
      break;
    }
    reported = true;
    for (size_t at = 0; at + sizeof(inotify_event) <= static_cast<size_t>(n);) {
      inotify_event report{};
      std::memcpy(&report, buffer + at, sizeof report);
      lost = lost || (report.mask & kLost) != 0;
      at += sizeof report + report.len;
    }
  }
  if (lost) Unwatch();
  return reported || lost;
}

bool FolderWatch::Changed() {
  if (off_) return true;
  bool changed = false;
  if (fd_ < 0) {
    fd_ = spare >= 0 ? std::exchange(spare, -1) : ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
      off_ = true;
      return true;
    }
    watches_.assign(folders_.size(), -1);
  } else {
    changed = ReadReports();
  }
  // What changed in a folder before its watch began is unknown.
  for (size_t i = 0; i < folders_.size() && !off_; ++i) {
    if (watches_[i] >= 0) continue;
    changed = true;
    Add(i);
  }
  if (off_) Release();
  return changed || off_;
}

bool FolderWatch::Watching() const {
  return !off_ && fd_ >= 0 &&
         std::none_of(watches_.begin(), watches_.end(), [](int w) { return w < 0; });
}

#else

FolderWatch::~FolderWatch() = default;

bool FolderWatch::Changed() {
  return true;
}

bool FolderWatch::Watching() const {
  return false;
}

#endif

}  // namespace host
