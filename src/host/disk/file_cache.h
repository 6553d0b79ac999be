// What the file service knows of the current directory between opens: the listing of each of its
// folders (each name without regard to case) and the contents of the files read. The game opens a
// font file for every character it draws, so neither is read again while the system reports the
// directory and the file unchanged.
//
// To tell, the first lookup of a name after a write, or after an idle point at which the folders
// may have changed, asks the system for the identity of the file (device, inode, size,
// modification and change times), and of the directory when the name is new to the listing. No
// machine time passes between idle points, so the program can see no change there: until the
// next one, or its own next write, the same name gets the same answer without asking again. Each
// reading of a listing or a file also notes the real-time clock: times that close to the moment
// of reading could hide a later change behind the same times, so such a listing or file is read
// afresh at the first lookup after each such idle point or write. The clock only decides whether
// bytes are read again, never what the program sees.
//
// Whether the folders may have changed, a watch on them tells: the first lookup after an idle
// point reads what it reported since, a single read when nothing changed, so that a change from
// outside is still seen at the next idle point. Where the system offers no watch, every idle point
// counts as a change. The watch sees what is done to the folders' entries and to the files through
// them, not a write to the target of a symbolic link or through a hard link in another folder: an
// answer reached through a link is asked about again at every idle point. Left unseen are writes
// through a memory mapping and a folder's path taken over from above (a folder above it renamed and
// made again): the game's data are written by the game or replaced whole by a person, never so.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/disk/folder_watch.h"

namespace host {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified = 0;  // ns
  int64_t changed = 0;   // ns

  FileIdentity() = default;
  explicit FileIdentity(const struct stat& st);
  bool operator==(const FileIdentity&) const = default;
};

// Files up to this size are held whole; a larger one is read from the file as the program asks,
// so that no file costs more memory than the game reads of it.
constexpr off_t kLargestHeldFile = 1 << 20;

struct FileContents {
  FileIdentity identity;
  bool settled = false;  // last changed well before it was read: a later change shows
  uint64_t moment = 0;   // when it was read: until the next idle point or write it is the file
  int writable = -1;     // not asked yet
  bool whole = true;     // bytes holds the file; else the file is larger than kLargestHeldFile
  std::vector<uint8_t> bytes;
};

class FileCache {
 public:
  struct Found {
    std::string path;  // the folder and the real name
    std::string name;  // the real name
    size_t folder = 0;
    FileIdentity identity;
    mode_t mode = 0;
    bool linked = false;  // through a symbolic link or one of several hard links
    // What Contents last gave for this answer, good while no contents were read or forgotten
    // since: a glyph's open then costs no lookup by path.
    std::shared_ptr<FileContents> held;
    uint64_t heldAt = 0;
  };

  // The current directory: its folders in lookup order, the first the one written. Unwatched, it
  // asks about every name after every idle point.
  FileCache() : FileCache(std::vector<std::string>{"."}) {}
  explicit FileCache(std::vector<std::string> folders, bool watched = true);
  const std::vector<std::string>& Folders() const { return folderPaths_; }

  // The regular file of the first folder that has one whose name equals `name` but for case
  // (name is a plain name: no path, no device); false when no folder has one.
  bool Find(std::string_view name, Found& found);
  // The same, as the answer kept for the name; good until the next lookup, null when not found.
  Found* Find(std::string_view name);
  // A found file of a later folder copied into the first one under its real name, whole or not
  // at all (a write); found then names the copy. False when the copy cannot be made.
  bool CopyUp(Found& found);
  // The bytes of the found file, when it is no larger than kLargestHeldFile; null when it cannot
  // be read.
  std::shared_ptr<FileContents> Contents(Found& found);
  // Whether the system lets the found file be written; asked once for each state of the file.
  static bool Writable(const Found& found, FileContents& contents);
  // The file at path was written: its next lookup reads it again.
  void Forget(const std::string& path);
  // A write: every name is asked about again at its next lookup.
  void Expire() {
    ++moment_;
    unwatchedAnswers_ = false;
  }
  // An idle point: every name is asked about again at its next lookup when the folders may have
  // changed since the last.
  void Idle() { watchDue_ = true; }
  // Whether the folders are watched now, so that an idle point may keep the answers (for tests).
  bool Watching() const { return watch_.Watching(); }

 private:
  struct Listing {
    FileIdentity identity;
    bool settled = false;
    std::map<std::string, std::string> byLowerName;  // the first real name in name order
  };

  struct Folder {
    std::string path;
    Listing listing;
  };

  // Whether bytes read before are still the file's: settled, or read since the last idle point
  // or write.
  bool Current(const FileContents& contents) const {
    return contents.settled || contents.moment == moment_;
  }
  static bool FindName(Folder& folder, std::string_view name, bool relist, std::string& found);
  static bool FindIn(Folder& folder, std::string_view name, Found& found);
  static void ListDirectory(Folder& folder, const FileIdentity& id);

  struct Answer {
    uint64_t moment = 0;
    Found found;
  };

  std::vector<std::string> folderPaths_;
  std::vector<Folder> folders_;
  std::map<std::string, std::shared_ptr<FileContents>> contents_;
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  // The last answer for each name as the program spelt it, good while moment_ is the same.
  std::unordered_map<std::string, Answer, NameHash, std::equal_to<>> answers_;
  // The answer given last: the map's elements stay where they are, and a move takes them along
  // and leaves the moved-from cache knowing none.
  struct LastAnswer {
    std::pair<const std::string, Answer>* at = nullptr;
    LastAnswer() = default;
    LastAnswer(LastAnswer&& other) noexcept : at(std::exchange(other.at, nullptr)) {}
    LastAnswer& operator=(LastAnswer&& other) noexcept {
      at = std::exchange(other.at, nullptr);
      return *this;
    }
  } last_;
  uint64_t moment_ = 1;
  uint64_t contentsChanges_ = 1;  // counts every change of contents_
  FolderWatch watch_;
  bool watchDue_ = true;           // the watch is to be read at the next lookup
  bool unwatchedAnswers_ = false;  // some answer of this moment is linked
};

}  // namespace host
