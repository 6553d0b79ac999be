// The emulated PC's whole state, one record: what its parts share and what the tests inspect.
// It is plain hardware state (the devices' registers, the clock, video memory and the DAC, the
// keyboard buffer, the mouse driver, the DOS handles), so it can be copied and compared as an
// emulator's state: what the host attached (its Host, the disk, a watch) is kept beside it, and
// the heap's bytes are the program's own memory. Hosts never include this; they see the machine
// through pc::Display().
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "pc/disk.h"
#include "pc/pc.h"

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
  bool operator==(const MouseDriver&) const = default;
};

// DOS handles: 0..4 belong to DOS's standard devices; the files opened take the lowest free
// handle from 5 on, at most kMaxOpenFiles at once.
constexpr int kFirstHandle = 5;

// A handle as DOS keeps it; what the file is on the disk, the disk keeps under the handle's slot.
struct OpenFile {
  bool open = false;
  bool writable = false;
  bool writing = false;      // wrote: a new version of the file was begun
  bool writeFailed = false;  // a write came up short: the file stays as it was
  uint32_t position = 0;
  uint32_t size = 0;
  bool operator==(const OpenFile&) const = default;
};

// Video memory starts on a cache line: a screen copied to or from it then takes the copy's fast
// path (as do the heap's blocks).
constexpr std::align_val_t kLineAlignment{64};

// The idle points paced like busy loops: 1 ms when no machine time passed since the previous
// call of the same kind returned.
enum class PacedKind { KeyTest, MousePoll };
constexpr int kPacedKinds = 2;

struct Machine {
  uint64_t clockUs = 0;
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

  // DOS files: the handles, and the last file service: its handle's slot (-1: an open that
  // failed), whether it wrote.
  OpenFile openFiles[kMaxOpenFiles];  // handle kFirstHandle + i in slot i
  int8_t lastFileSlot = -1;
  bool lastFileWrote = false;

  // Heap: the limit and what the blocks held take of it (their bytes are the program's).
  uint32_t heapLimit = kDefaultHeapLimit;
  uint32_t heapInUse = 0;

  // The run time's key read: the scan code of a key without a character, due at the next read.
  bool secondCodeDue = false;
  uint8_t secondCode = 0;

  bool operator==(const Machine&) const = default;
};

// Nothing in the record owns or names memory of the host's: a copy is a whole second machine.
static_assert(std::is_trivially_copyable_v<Machine>, "the machine record is plain state");

// The one machine, never destroyed: what the program still holds when it ends is not torn down
// under it.
extern Machine& theMachine;
inline Machine& State() {
  return theMachine;
}

// What the host attached to the machine, beside the record. Boot detaches all of it.
struct Attachments {
  Host* host = nullptr;
  Disk* disk = nullptr;
  OpenWatch openWatch = nullptr;
  bool watchingOpen = false;  // the watch is being called: its own opens go unreported
};
extern Attachments attached;

// Whether the heap holds no block at all (for tests).
bool HeapEmpty();

// The pointer as the driver shows it: screen pixel and whether it is shown.
bool PointerShown();
int PointerX();  // raw x halved
int PointerY();

}  // namespace pc
