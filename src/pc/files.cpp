// DOS file handles over the attached disk. Names are plain names (no path, no device); the disk
// looks them up in the current directory.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "pc/internal.h"

namespace pc {
namespace {

constexpr uint16_t kNotFound = 2, kTooManyFiles = 4, kAccessDenied = 5, kBadHandle = 6;
// What the run time reports for a disk write error, here a file that cannot take its new contents.
constexpr uint16_t kWriteFailed = 101;

// What the host is told of a failing file: host paths and the program's names, no part of the
// machine.
struct FileNotes {
  std::string openFailed;  // the name, or the path found, of the last open that failed
  std::string failedFile;
  uint64_t committed = 0;  // the closes that put what a handle wrote in its file's place
};
FileNotes& notes = *new FileNotes;

bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || c == ':' || c == '\0'; });
}

OpenFile* Handle(int handle, bool writes = false) {
  const int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxOpenFiles) return nullptr;
  Machine& m = State();
  OpenFile& f = m.openFiles[slot];
  if (!f.open) return nullptr;
  m.lastFileSlot = static_cast<int8_t>(slot);
  m.lastFileWrote = writes;
  return &f;
}

int SlotOf(const OpenFile& f) {
  return static_cast<int>(&f - State().openFiles);
}

// The handle closed on the disk, what it wrote put in the file's place when commit; false when
// that failed.
bool Close(OpenFile& f, bool commit) {
  const bool keep = commit && f.writing && !f.writeFailed;
  const bool closed = attached.disk->Close(SlotOf(f), keep);
  if (keep && closed) ++notes.committed;
  f = OpenFile{};
  return closed || !keep;
}

uint16_t Open(std::string_view name, bool forWriting, int& handle) {
  if (!PlainName(name)) return kNotFound;
  Machine& m = State();
  m.lastFileSlot = -1;
  m.lastFileWrote = forWriting;
  Disk* disk = attached.disk;
  if (disk == nullptr) {
    notes.openFailed = name;
    return kNotFound;
  }
  OpenFile* slot = std::find_if(std::begin(m.openFiles), std::end(m.openFiles),
                                [](const OpenFile& f) { return !f.open; });
  if (slot == std::end(m.openFiles)) {
    notes.openFailed = name;
    return disk->Find(name) ? kTooManyFiles : kNotFound;
  }
  uint32_t size = 0;
  const int i = SlotOf(*slot);
  if (const uint16_t error = disk->Open(i, name, forWriting, size); error != 0) {
    notes.openFailed = error == kNotFound ? std::string(name) : disk->Path(i);
    return error;
  }
  *slot = OpenFile{.open = true, .writable = forWriting, .size = size};
  m.lastFileSlot = static_cast<int8_t>(i);
  handle = kFirstHandle + i;
  return 0;
}

}  // namespace

void ForgetFileNotes() {
  notes = FileNotes{};
}

void AttachDisk(Disk* disk) {
  for (OpenFile& file : State().openFiles) {
    if (file.open) Close(file, false);
  }
  attached.disk = disk;
}

void CloseAllFiles() {
  for (OpenFile& file : State().openFiles) {
    if (file.open) Close(file, true);
  }
}

uint16_t FileOpen(std::string_view name, bool forWriting, int& handle) {
  const uint16_t error = Open(name, forWriting, handle);
  // The watch's own opens go unreported.
  if (attached.openWatch != nullptr && !attached.watchingOpen) {
    attached.watchingOpen = true;
    attached.openWatch(name, forWriting, error, error == 0 ? handle : -1);
    attached.watchingOpen = false;
  }
  return error;
}

uint16_t FileRead(int handle, void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  if (f->position >= f->size) return 0;
  const uint32_t want = std::min(count, f->size - f->position);
  got = attached.disk->Read(SlotOf(*f), f->position, buffer, want);
  f->position += got;
  return 0;
}

uint16_t FileWrite(int handle, const void* buffer, uint32_t count, uint32_t& put) {
  put = 0;
  OpenFile* f = Handle(handle, true);
  if (f == nullptr) return kBadHandle;
  if (!f->writable) return kAccessDenied;
  if (!f->writing) {
    f->writing = true;
    // The open found the file writable, so a new version that cannot be had at all is a disk
    // that takes nothing: the write comes up short, as under DOS.
    f->writeFailed = !attached.disk->BeginWrite(SlotOf(*f));
  }
  if (f->writeFailed) return 0;
  put = attached.disk->Write(SlotOf(*f), f->position, buffer, count);
  if (put < count) f->writeFailed = true;
  f->position += put;
  f->size = std::max(f->size, f->position);
  return 0;
}

uint16_t FileSeek(int handle, uint32_t position) {
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  f->position = position;
  return 0;
}

uint16_t FilePosition(int handle, uint32_t& position) {
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  position = f->position;
  return 0;
}

uint16_t FileSize(int handle, uint32_t& size) {
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  size = f->size;
  return 0;
}

bool OpenedThroughLink(int handle) {
  const OpenFile* f = Handle(handle);
  return f != nullptr && attached.disk->ThroughLink(SlotOf(*f));
}

uint16_t FileClose(int handle) {
  OpenFile* f = Handle(handle, true);
  if (f == nullptr) return kBadHandle;
  return Close(*f, true) ? 0 : kWriteFailed;
}

void KeepFailedFile() {
  const Machine& m = State();
  if (m.lastFileSlot >= 0 && attached.disk == nullptr) return;
  const std::string& path =
      m.lastFileSlot < 0 ? notes.openFailed : attached.disk->Path(m.lastFileSlot);
  if (path.empty()) return;
  const char* doing = m.lastFileSlot < 0 ? (m.lastFileWrote ? "opening to write " : "opening ")
                      : m.lastFileWrote  ? "writing "
                                         : "reading ";
  notes.failedFile = doing + path;
}

uint64_t FilesCommitted() {
  return notes.committed;
}

const std::string& FailedFile() {
  return notes.failedFile;
}

}  // namespace pc
