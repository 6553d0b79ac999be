// The emulated PC as the program sees it: the services it calls (BIOS video and keyboard, the
// VGA's memory and ports, the mouse driver, DOS files, the heap, machine time, program end),
// with their real semantics. This is all the game's folders may include of the machine: what a
// host does to it (pc/host_side.h) is out of their reach, so that nothing of the game
// can push input or move the clock past a host and its session recorder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace pc {

constexpr uint32_t kRefreshUs = 14286;  // one display refresh at 70 Hz
constexpr uint32_t kRetraceUs = 64;     // vertical retrace at the start of each refresh
constexpr uint32_t kFrameUs = 14286;    // composing and showing one frame on the reference machine
constexpr int kKeyboardBufferSize = 15;
constexpr uint32_t kDefaultHeapLimit = 512 * 1024;

// The two video modes the BIOS service sets.
constexpr uint8_t kTextMode = 0x03;      // 80 x 25 colour text
constexpr uint8_t kGraphicsMode = 0x13;  // 320 x 200, 256 colours
constexpr int kScreenWidth = 320, kScreenHeight = 200;
constexpr int kVideoBytes = kScreenWidth * kScreenHeight;
constexpr int kDacBytes = 256 * 3;
constexpr int kTextRows = 25, kTextColumns = 80;
// One row of the text screen: character and attribute of each cell.
using TextRow = uint8_t[kTextColumns][2];

// Register file of a software interrupt. zf is the zero flag on return (INT 16h function 11h).
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  bool zf = false;
};

// The mouse driver's event condition bits, as the handler gets them and its mask selects them.
enum MouseEvent : uint16_t {
  kMouseMoved = 0x01,
  kLeftPressed = 0x02,
  kLeftReleased = 0x04,
  kRightPressed = 0x08,
  kRightReleased = 0x10,
};
// The button state bits.
enum MouseButton : uint16_t { kLeftButton = 1, kRightButton = 2 };

// The program's mouse event routine, as the driver calls it: the event condition bits and the
// button state.
using MouseHandler = void (*)(uint16_t condition, uint16_t buttons);

// Thrown by Terminate (and by a host that ends the program at an idle point); caught by the
// program's entry in the host.
struct ProgramEnd {
  int code;
};

// A release with another size than the block was allocated with, or a call the model does not
// implement: a fault of the program, never a plausible result.
struct Fault {
  std::string what;
};

// The program's own variables start as DOS loads a program: zero. Each one with a value of its
// own is named once, beside its definition (a namespace-scope initializer); every Boot zeroes
// every one named, so that each run in a process starts as the first did.
void ZeroAtBoot(void* variable, size_t bytes);
template <typename T>
bool ZeroedAtBoot(T& variable) {
  static_assert(std::is_trivially_copyable_v<T>, "zeroed byte by byte");
  ZeroAtBoot(&variable, sizeof variable);
  return true;
}

// INT 10h function 00h (AH = 0, AL = mode): modes 13h and 03h, screen-clearing form; the DAC
// gets the adapter's default colours.
void VideoInterrupt(Regs& r);
// A000h:0000, 64000 bytes. The program takes the address again for every change it makes and
// keeps it no longer than to the next idle point, so that a host sees every change counted.
// Every row counts as changed, since the machine cannot know which the program wrote.
uint8_t* VideoMemory();
// A block move of count bytes to A000h:offset (offset + count <= kVideoBytes, else a Fault).
// Only the rows it changes count as changed: a host then converts those alone.
void WriteVideoMemory(uint32_t offset, const uint8_t* bytes, uint32_t count);
// Port 3DAh (input status 1; bit 3 during a retrace not yet used by a DAC load). Polling it
// while bit 3 is clear is an idle point: time passes to the next unused retrace.
uint8_t PortIn(uint16_t port);
// Ports 3C8h (DAC write index) and 3C9h (DAC data, three writes an entry, auto-increment).
void PortOut(uint16_t port, uint8_t value);

// INT 16h: AH = 10h reads a keystroke (AL character, AH scan code; waits, looking every 1 ms,
// when the buffer is empty); AH = 11h reports one without taking it (zf set when none).
void KeyboardInterrupt(Regs& r);

// INT 33h: functions 0, 1, 2, 3, 7, 8 and 0Ch. For 0Ch, CX is the event mask and handler the
// routine. Function 3 is an idle point (1 ms when no time passed since the previous one).
void MouseInterrupt(Regs& r, MouseHandler handler = nullptr);

// The text console of the run time: bytes in CP437, CR and LF move the cursor as under DOS, the
// screen scrolls at the bottom; everything written also goes to the host's standard output.
void ConsoleWrite(std::string_view bytes);
void ConsoleClear();

// DOS files. Names are looked up in the current directory without regard to case, regular
// files only. Each returns a DOS error code (0 on success).
uint16_t FileOpen(std::string_view name, bool forWriting, int& handle);
uint16_t FileRead(int handle, void* buffer, uint32_t count, uint32_t& got);
uint16_t FileWrite(int handle, const void* buffer, uint32_t count, uint32_t& put);
uint16_t FileSeek(int handle, uint32_t position);
uint16_t FilePosition(int handle, uint32_t& position);
uint16_t FileSize(int handle, uint32_t& size);
uint16_t FileClose(int handle);
// Called by the run time's error report before the program ends: what the last file service
// did with which file is kept for the host to say ("reading PATH", "opening NAME").
void KeepFailedFile();

// The heap: a block of size bytes or nullptr when the limit would be passed. Release with
// another size than the block's is a Fault.
void* HeapAllocate(uint32_t size);
void HeapRelease(void* block, uint32_t size);

// Machine time passes: us microseconds, at an idle point (the host is called at least once).
void PassTime(uint64_t us);
uint64_t Clock();

// The pending-key test's pacing: an idle point that takes 1 ms when no machine time has passed
// since the previous call returned.
void KeyTestIdle();

// Ends the program with the exit code: every file is closed, ProgramEnd is thrown.
[[noreturn]] void Terminate(int code);

}  // namespace pc
