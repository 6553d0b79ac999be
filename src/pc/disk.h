// The disk under the machine's DOS file services, as the machine sees it. A host attaches one
// at start-up (pc::AttachDisk), as it attaches its Host; the standard one is the host system's
// folders (folder_disk.h). The machine keeps each handle as DOS does: open, position, size,
// whether it writes. What a disk holds of its files (names found, bytes read, the new versions
// not yet committed, locks) stays on the disk's side, under the handle's slot (0 to
// kMaxOpenFiles - 1), so that the machine record stays plain state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The files open at once, each under its handle's slot.
constexpr int kMaxOpenFiles = 15;

class Disk {
 public:
  virtual ~Disk() = default;

  // Whether the current directory has a file called name (a plain name: no path, no device),
  // found without regard to case. Called for an open that finds no free handle.
  virtual bool Find(std::string_view name) = 0;
  // Opens the file called name for the free handle slot, for reading or for writing: 0 and its
  // size, or the DOS error (2: no such file, 5: access denied).
  virtual uint16_t Open(int slot, std::string_view name, bool forWriting, uint32_t& size) = 0;
  // count bytes of the open file from at (inside the size the machine knows); what was read.
  virtual uint32_t Read(int slot, uint32_t at, void* out, uint32_t count) = 0;
  // Called at a write handle's first write: its new version begins as a copy of the file.
  // False when none can be had: a disk that takes nothing.
  virtual bool BeginWrite(int slot) = 0;
  // count bytes into the new version at `at`; what was put, short on a full disk.
  virtual uint32_t Write(int slot, uint32_t at, const void* in, uint32_t count) = 0;
  // The handle closed, its new version (if any) put in the file's place whole when commit, else
  // removed. False when the commit failed: the file is then as it was.
  virtual bool Close(int slot, bool commit) = 0;
  // An idle point: what is outside the program may have changed the files since.
  virtual void Idle() = 0;

  // For the host, which says what a failing program was doing: the host's path of the file
  // last opened in slot, or found there and denied; it stays after the close.
  virtual const std::string& Path(int slot) const = 0;
  // For a host that records what the program read: whether the file open in slot was found
  // through a symbolic link.
  virtual bool ThroughLink(int slot) const = 0;
};

}  // namespace pc
