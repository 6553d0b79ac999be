// The emulated PC's whole state, one record: what its parts share and what the tests inspect.
// Hosts never include this; they see the machine through pc::Display().
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "pc/file_cache.h"
#include "pc/pc.h"
#include "pc/pending_file.h"

namespace pc {

struct MouseDriver {
  bool plugged = true;     // what the next reset finds
  bool installed = false;  // answered the last reset
  int16_t x = 0, y = 0;    // raw position: x on the 640 scale, y in rows
  uint16_t buttons = 0;
  int16_t minX = 0, maxX = 639, minY = 0, maxY = 199;
  int16_t visibility = -1;  // the pointer is shown at 0
  uint16_t mask = 0;
  MouseHandler handler = nullptr;
};

// A descriptor of the host system, closed when its owner goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  ~Descriptor();
  int Get() const { return fd_; }

 private:
  int fd_ = -1;
};

// DOS handles: 0..4 belong to DOS's standard devices; the files opened take the lowest free
// handle from 5 on, at most 15 at once.
constexpr int kFirstHandle = 5;
constexpr int kMaxOpenFiles = 15;

// A handle's slot, filled in place at every open so that a glyph's open costs no allocation.
struct OpenFile {
  bool open = false;
  std::string path;
  std::shared_ptr<FileContents> contents;  // the file as it was opened
  uint32_t position = 0;
  uint32_t size = 0;
  bool writable = false;
  Descriptor descriptor;  // reads a file too large to hold
  // What this handle wrote, put in the file's place when it is closed or the program ends.
  PendingFile written;
  bool writeFailed = false;  // a write came up short: the file stays as it was
};

// Blocks and video memory start on a cache line: a screen copied to or from them then takes the
// copy's fast path.
constexpr std::align_val_t kLineAlignment{64};

struct LineAlignedDelete {
  void operator()(uint8_t* bytes) const { ::operator delete[](bytes, kLineAlignment); }
};

struct HeapBlock {
  std::unique_ptr<uint8_t[], LineAlignedDelete> bytes;
  uint32_t size = 0;
  uint32_t capacity = 0;  // what bytes can hold: a released block's bytes serve the next one
};

// The idle points paced like busy loops: 1 ms when no machine time passed since the previous
// call of the same kind returned.
enum class PacedKind { KeyTest, MousePoll };
constexpr int kPacedKinds = 2;

struct Machine {
  uint64_t clockUs = 0;
  Host* host = nullptr;
  OpenWatch openWatch = nullptr;
  bool watchingOpen = false;
  bool pacedReturned[kPacedKinds] = {};
  uint64_t pacedReturnTime[kPacedKinds] = {};
  uint64_t displayChanges = 0;
  // The pointer was shown at every change count below this one since it was last hidden.
  uint64_t pointerShownUntil = 0;

  // Video
  uint8_t mode = kTextMode;
  alignas(static_cast<size_t>(kLineAlignment)) uint8_t vram[kVideoBytes] = {};
  uint64_t rowChanges[kScreenHeight] = {};  // the change count at which each row last changed
  uint8_t dac[kDacBytes] = {};
  uint8_t dacWriteIndex = 0;
  uint8_t dacComponent = 0;
  int64_t lastRetraceUsed = -1;
  uint32_t dacLoads = 0;  // complete 256-entry loads, for tests

  // Text screen: character and attribute of 80 x 25 cells, and the cursor.
  uint8_t text[kTextRows][kTextColumns][2] = {};
  uint8_t cursorRow = 0, cursorColumn = 0;

  // BIOS keyboard buffer
  Keystroke keys[kKeyboardBufferSize] = {};
  uint8_t keyHead = 0, keyCount = 0;

  MouseDriver mouse;

  // DOS files: the open handles, and what is known of the current directory between opens.
  OpenFile openFiles[kMaxOpenFiles];  // handle kFirstHandle + i in slot i
  FileCache fileCache;
  // Held while a handle open for writing is: the read, the change and the commit of a file are
  // one step for any other program on the folder written.
  FolderLock writeLock;
  // The last file service: its handle's slot (-1: an open that failed, of openFailed), whether
  // it wrote; and, once a run-time error ended the program, what it was doing with which file.
  int lastFileSlot = -1;
  bool lastFileWrote = false;
  std::string openFailed;
  std::string failedFile;

  // Heap
  uint32_t heapLimit = kDefaultHeapLimit;
  uint32_t heapInUse = 0;
  // The blocks held, but for the newest: the game loads a sprite for every character it draws
  // and releases it at once, which then costs no lookup.
  std::unordered_map<const void*, HeapBlock> blocks;
  HeapBlock newestBlock;  // given last and still held; no bytes when none is
  HeapBlock spareBlock;   // released last, its bytes kept for the next allocation they can hold

  // The run time's key read: the scan code of a key without a character, due at the next read.
  bool secondCodeDue = false;
  uint8_t secondCode = 0;
};

// The one machine, never destroyed: what the program still holds when it ends is not torn down
// under it.
extern Machine& theMachine;
inline Machine& State() {
  return theMachine;
}

// The pointer as the driver shows it: screen pixel and whether it is shown.
bool PointerShown();
int PointerX();  // raw x halved
int PointerY();

}  // namespace pc
