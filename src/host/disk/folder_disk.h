// The standard disk: the current directory as a few folders of the host system, the first the one
// written. A name is looked up without regard to case and names only a regular file; what is read
// is kept in the file cache (file_cache.h), and what a handle writes is a new version put in the
// file's place whole at its close (pending_file.h), under the first folder's lock while any
// handle writes. A file opened for writing that lies only in a later folder is first copied into
// the first, so the later ones are only read; a symbolic link is read through, never written
// through.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/disk/file_cache.h"
#include "host/disk/pending_file.h"
#include "pc/disk.h"

namespace host {

class FolderDisk final : public pc::Disk {
 public:
  // Unwatched, every idle point counts as a change of the folders.
  explicit FolderDisk(std::vector<std::string> folders, bool watched = true);
  FolderDisk(const FolderDisk&) = delete;
  FolderDisk& operator=(const FolderDisk&) = delete;
  // What was written and never committed is removed.
  ~FolderDisk() override = default;

  const std::vector<std::string>& Folders() const { return cache_.Folders(); }
  // Whether the folders are watched now (for tests).
  bool Watching() const { return cache_.Watching(); }

  bool Find(std::string_view name) override;
  uint16_t Open(int slot, std::string_view name, bool forWriting, uint32_t& size) override;
  uint32_t Read(int slot, uint32_t at, void* out, uint32_t count) override;
  bool BeginWrite(int slot) override;
  uint32_t Write(int slot, uint32_t at, const void* in, uint32_t count) override;
  bool Close(int slot, bool commit) override;
  void Idle() override { cache_.Idle(); }
  const std::string& Path(int slot) const override { return files_[slot].path; }
  bool ThroughLink(int slot) const override;

 private:
  // A handle's file, filled in place at every open so that a glyph's open costs no allocation.
  struct File {
    bool open = false;
    bool writable = false;
    std::string path;
    std::shared_ptr<FileContents> contents;  // the file as it was opened
    Descriptor descriptor;                   // reads a file too large to hold; writes in place
    PendingFile written;                     // the new version, from the first write on
  };

  uint16_t Fill(File& file, FileCache::Found& found, bool forWriting);
  uint16_t FillForWriting(File& file, FileCache::Found& kept);
  void Release(File& file);
  void LockForWriting();
  void UnlockUnlessWriting();

  FileCache cache_;
  // Held while a handle open for writing is: the read, the change and the commit of a file are
  // one step for any other program on the folder written.
  FolderLock writeLock_;
  File files_[pc::kMaxOpenFiles];
};

// The standard disk over folders attached to the machine, in place of the one before (which goes,
// with every handle open on it closed and nothing it wrote kept). What killed programs left
// half-written in the first folder is removed first (RemoveLeftovers). Called by the hosts' launch
// and the tool after Boot; ".", the process's own directory, where nothing else is meant.
void SetCurrentDirectory(std::vector<std::string> folders);

}  // namespace host
