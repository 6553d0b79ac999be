// Whether anything in a few folders may have changed, as the system reports it: an entry made,
// removed, renamed, written or given new attributes, or a folder itself removed or moved. Where
// the system cannot vouch for every change (no inotify, a folder whose watch cannot be had, a file
// system whose files may also change on another machine), the answer is always "may have
// changed", so that the caller asks the files themselves. A watch gone leaves its descriptor,
// emptied, to the next one made: there is at most one such in the process.
#pragma once

#include <string>
#include <vector>

namespace host {

class FolderWatch {
 public:
  // on = false watches nothing, as where the system offers no watch.
  explicit FolderWatch(std::vector<std::string> folders, bool on = true);
  FolderWatch(FolderWatch&& other) noexcept;
  FolderWatch& operator=(FolderWatch&& other) noexcept;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  ~FolderWatch();

  // Whether anything may have changed since the last call; the first call starts the watch and
  // says so. Each call takes in what the system reported since, and watches again a folder whose
  // watch was lost (the folder removed or moved, reports dropped).
  bool Changed();
  // Whether every folder is watched now.
  bool Watching() const;

 private:
  bool Add(size_t i);
  bool ReadReports();
  void Unwatch();
  void Release();

  std::vector<std::string> folders_;
  std::vector<int> watches_;  // of each folder, -1 for none
  int fd_ = -1;
  bool off_ = false;
};

}  // namespace host
