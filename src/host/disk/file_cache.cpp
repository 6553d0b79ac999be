#include "host/disk/file_cache.h"

#include "host/disk/pending_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

namespace host {
namespace {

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

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Settled(const FileIdentity& id, int64_t readAt) {
  return std::max(id.modified, id.changed) < readAt - kTimestampMarginNs;
}

}  // namespace

FileIdentity::FileIdentity(const struct stat& st)
    : device(st.st_dev),
      inode(st.st_ino),
      size(st.st_size),
      modified(Ns(st.st_mtim)),
      changed(Ns(st.st_ctim)) {}

FileCache::FileCache(std::vector<std::string> folders, bool watched)
    : folderPaths_(std::move(folders)), watch_(folderPaths_, watched) {
  for (const std::string& path : folderPaths_) folders_.push_back(Folder{path, {}});
}

void FileCache::ListDirectory(Folder& folder, const FileIdentity& id) {
  Listing& listing = folder.listing;
  const int64_t readAt = NowNs();
  listing.byLowerName.clear();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path, ec)) {
    const std::string name = entry.path().filename().string();
    auto [it, added] = listing.byLowerName.emplace(Lower(name), name);
    if (!added && name < it->second) it->second = name;
  }
  listing.identity = id;
  listing.settled = Settled(id, readAt);
}

// A settled listing that knows the name is taken as it is; the stat that follows finds out when
// the file has gone.
bool FileCache::FindName(Folder& folder, std::string_view name, bool relist, std::string& found) {
  Listing& listing = folder.listing;
  const std::string wanted = Lower(name);
  auto it = listing.byLowerName.find(wanted);
  if (relist || !listing.settled || it == listing.byLowerName.end()) {
    struct stat st {};
    if (::stat(folder.path.c_str(), &st) != 0) return false;
    const FileIdentity id(st);
    if (relist || !listing.settled || !(listing.identity == id)) ListDirectory(folder, id);
    it = listing.byLowerName.find(wanted);
  }
  if (it == listing.byLowerName.end()) return false;
  found = it->second;
  return true;
}

// A name the listing lacks is not there: FindName has already read the listing again when the
// folder changed. Only a listed file that has gone makes the folder be listed again, so a name
// that lives in a lower folder costs no listing of the folders above it.
bool FileCache::FindIn(Folder& folder, std::string_view name, Found& found) {
  struct stat st {};
  const auto there = [&] {
    found.path = folder.path + "/" + found.name;
    if (::lstat(found.path.c_str(), &st) != 0) return false;
    found.linked = S_ISLNK(st.st_mode);
    if (found.linked && ::stat(found.path.c_str(), &st) != 0) return false;
    found.linked = found.linked || st.st_nlink > 1;
    return true;
  };
  found.held.reset();
  if (!FindName(folder, name, false, found.name)) return false;
  if (!there() && !(FindName(folder, name, true, found.name) && there())) return false;
  if (!S_ISREG(st.st_mode)) return false;
  found.identity = FileIdentity(st);
  found.mode = st.st_mode;
  return true;
}

bool FileCache::Find(std::string_view name, Found& found) {
  const Found* kept = Find(name);
  if (kept == nullptr) return false;
  found = *kept;
  return true;
}

FileCache::Found* FileCache::Find(std::string_view name) {
  if (watchDue_) {
    watchDue_ = false;
    if (watch_.Changed() || unwatchedAnswers_) Expire();
  }
  // A text's glyphs come from one font: its name is mostly the one asked for last.
  if (last_.at != nullptr && last_.at->first == name && last_.at->second.moment == moment_) {
    return &last_.at->second.found;
  }
  auto kept = answers_.find(name);
  if (kept != answers_.end() && kept->second.moment == moment_) {
    last_.at = &*kept;
    return &kept->second.found;
  }
  Found found;
  size_t i = 0;
  while (i < folders_.size() && !FindIn(folders_[i], name, found)) ++i;
  if (i == folders_.size()) return nullptr;
  found.folder = i;
  unwatchedAnswers_ = unwatchedAnswers_ || found.linked;
  if (kept == answers_.end()) kept = answers_.emplace(std::string(name), Answer{}).first;
  kept->second.moment = moment_;
  kept->second.found = std::move(found);
  last_.at = &*kept;
  return &kept->second.found;
}

bool FileCache::CopyUp(Found& found) {
  const auto contents = Contents(found);
  if (!contents || folders_.empty()) return false;
  Expire();
  Folder& top = folders_.front();
  // Whole or not at all, so that no half copy is ever found; the copy is the player's to write.
  PendingFile copy;
  if (copy.Begin(top.path + "/" + found.name, *contents, found.path, found.mode | S_IWUSR) != 0 ||
      !copy.Commit()) {
    return false;
  }
  if (!FindIn(top, found.name, found)) return false;
  found.folder = 0;
  return true;
}

std::shared_ptr<FileContents> FileCache::Contents(Found& found) {
  if (found.held && found.heldAt == contentsChanges_ && Current(*found.held)) return found.held;
  auto& entry = contents_[found.path];
  const auto hold = [&] {
    found.held = entry;
    found.heldAt = contentsChanges_;
    return entry;
  };
  if (entry && entry->identity == found.identity && Current(*entry)) return hold();
  ++contentsChanges_;
  const int64_t readAt = NowNs();
  const int fd = ::open(found.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto fresh = std::make_shared<FileContents>();
  fresh->identity = found.identity;
  fresh->moment = moment_;
  if (found.identity.size > kLargestHeldFile) {
    ::close(fd);
    fresh->whole = false;
    fresh->settled = Settled(found.identity, readAt);
    entry = fresh;
    return hold();
  }
  const auto size = static_cast<size_t>(found.identity.size);
  fresh->bytes.resize(size);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, fresh->bytes.data() + got, size - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  fresh->bytes.resize(got);
  fresh->settled = Settled(found.identity, readAt) && got == size;
  entry = std::move(fresh);
  return hold();
}

bool FileCache::Writable(const Found& found, FileContents& contents) {
  if (contents.writable < 0) {
    contents.writable = (found.mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
                        ::faccessat(AT_FDCWD, found.path.c_str(), W_OK, AT_EACCESS) == 0;
  }
  return contents.writable == 1;
}

void FileCache::Forget(const std::string& path) {
  contents_.erase(path);
  ++contentsChanges_;
  Expire();
}

}  // namespace host
