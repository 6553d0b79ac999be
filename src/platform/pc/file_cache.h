// What the file service knows of the current directory between opens: its listing (each name
// without regard to case) and the contents of the files read. The game opens a font file for
// every character it draws, so neither is read again while the system reports the directory and
// the file unchanged.
//
// To tell, the first lookup of a name after an idle point or a write asks the system for the
// identity of the file (device, inode, size, modification and change times), and of the
// directory when the name is new to the listing. No machine time passes between idle points, so
// the program can see no change there: until the next one, or its own next write, the same name
// gets the same answer without asking again. Each reading of a listing or a file also notes the
// real-time clock: times that close to the moment of reading could hide a later change behind the
// same times, so such a listing or file is read afresh at every lookup that asks. The clock only
// decides whether bytes are read again, never what the program sees.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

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

struct FileContents {
  FileIdentity identity;
  bool settled = false;  // last changed well before it was read: a later change shows
  int writable = -1;     // not asked yet
  std::vector<uint8_t> bytes;
};

class FileCache {
 public:
  struct Found {
    std::string path;  // the real name in the current directory
    FileIdentity identity;
    mode_t mode = 0;
  };

  // The regular file of the current directory whose name equals `name` but for case (name is a
  // plain name: no path, no device); false when there is none.
  bool Find(std::string_view name, Found& found);
  // The bytes of the found file; null when it cannot be read.
  std::shared_ptr<FileContents> Contents(const Found& found);
  // Whether the system lets the found file be written; asked once for each state of the file.
  static bool Writable(const Found& found, FileContents& contents);
  // The file at path was written: its next lookup reads it again.
  void Forget(const std::string& path);
  // An idle point or a write: every name is asked about again at its next lookup.
  void Expire() { ++moment_; }

 private:
  struct Listing {
    FileIdentity identity;
    bool settled = false;
    std::map<std::string, std::string> byLowerName;  // the first real name in name order
  };

  bool FindName(std::string_view name, bool relist, std::string& found);
  void ListDirectory(const FileIdentity& id);

  struct Answer {
    uint64_t moment = 0;
    Found found;
  };

  Listing listing_;
  std::map<std::string, std::shared_ptr<FileContents>> contents_;
  // The last answer for each name as the program spelt it, good while moment_ is the same.
  std::map<std::string, Answer, std::less<>> answers_;
  uint64_t moment_ = 1;
};

}  // namespace pc
