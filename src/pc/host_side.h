// The emulated PC as a host sees it: powering it on, the disk attached under its files, the host
// attached at its idle points, the clock, closing the files, and the view of the display. Input
// is not here: a host delivers it through the input layer (host/shared/input_layer.h), which
// records every event, and only the input layer sees the machine's input lines (input_calls.h).
// Hosts, the tool and the tests include it (through pc/pc.h); the game's folders never do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/services.h"

namespace pc {

struct Keystroke {
  uint8_t character;
  uint8_t scan;
  bool operator==(const Keystroke&) const = default;
};

// Powers the machine on and starts the run time: the whole machine record starts afresh (text
// mode with the adapter's colours, empty keyboard, mouse plugged, heap empty with the given
// limit, every file closed and forgotten, clock 0, no second key code held, the program's
// variables zero: ZeroedAtBoot), and nothing is attached: no host, no disk, no watch.
// Called by every host and the test fixture before the program runs; the host attaches after.
void Boot(uint32_t heapLimit = kDefaultHeapLimit);

class Disk;
// The disk the DOS file services use, attached by the host after Boot (the standard one, the
// host system's folders: host::SetCurrentDirectory in host/disk/folder_disk.h); nullptr detaches
// it. Every handle open on the disk before is closed, with nothing it wrote kept. With no disk
// attached, no file is found. The disk stays the caller's.
void AttachDisk(Disk* disk);

class Host {
 public:
  virtual ~Host() = default;
  // An idle point: machine time is to reach `until` (>= Clock()). The host moves the clock with
  // AdvanceClock to some t <= until, delivers the input due at t, and returns; the machine calls
  // again until the clock reaches until (at least once, also when until == Clock()). It may end
  // the program with Terminate, or stop it by throwing after CloseAllFiles.
  virtual void Idle(uint64_t until) = 0;
  // Bytes the program wrote to its standard output: CP437, lines ended by CR LF.
  virtual void ConsoleOutput(std::string_view bytes) = 0;
};

void AttachHost(Host* host);
// Called by a host that records what the program found in its files (sessions): after each open
// the program makes, the name it gave, whether for writing, the DOS error (0 when it opened) and
// then its handle. The watch may open, read and close files itself; those opens are not
// reported. Boot removes it.
using OpenWatch = void (*)(std::string_view name, bool forWriting, uint16_t error, int handle);
void WatchOpens(OpenWatch watch);
// Called by such a watch: whether the open file was found through a symbolic link, so that what
// it holds is no data of the folder (false for a handle that is not open).
bool OpenedThroughLink(int handle);
// Called by Terminate and by a host that stops the program at an idle point without it: every
// file is closed, each with all that was written to it put in its place.
void CloseAllFiles();
// After a run-time error of a file service: what the failing operation was doing with which
// file ("reading /data/fondo.dib"); empty after any other end.
const std::string& FailedFile();
// How many times since Boot a file got what a handle wrote to it: a host that keeps a copy of a
// file the program writes looks at it again only when this changed.
uint64_t FilesCommitted();
void AdvanceClock(uint64_t t);

// What a host may see of the machine, for drawing and for checks: pointers into the machine's
// own state (never copies; what they show changes as the machine runs) and a few values.
struct DisplayView {
  uint8_t mode;
  const uint8_t* vram;  // kVideoBytes, the top row first
  const uint8_t* dac;   // kDacBytes: red, green, blue of each colour, 6 bits each
  const TextRow* text;  // kTextRows rows: text[row][column][0] character, [1] attribute
  uint8_t cursorRow, cursorColumn;
  bool pointerShown;
  int pointerX, pointerY;     // the screen pixel the pointer's hot spot is on
  int pointerRawX;            // the driver's own x, on its 640 scale
  uint8_t keystrokesWaiting;  // in the BIOS keyboard buffer
  // Advances whenever anything the display shows may have changed: video memory (taken by the
  // program through VideoMemory), the DAC, the mode, the text screen, the pointer. Views with
  // the same count show the same picture.
  uint64_t changes;
  // The pointer was shown at every count below this one since it was last hidden: a host that
  // last showed the picture of count c, and finds pointerShownUntil > c, knows the pointer was
  // shown in between even when it is hidden now.
  uint64_t pointerShownUntil;
  // kScreenHeight counts: the one at which each row of video memory last changed. A host that
  // showed the picture of count c need convert again only the rows whose count is above c (and
  // all of them when the mode or the colours changed).
  const uint64_t* rowChanges;
};

// Called by hosts at idle points and after the program ended; cheap.
DisplayView Display();

}  // namespace pc
