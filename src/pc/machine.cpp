// The machine record, machine time and program end.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "pc/internal.h"

namespace pc {

// Holds the single machine record and, beside it, what the host attached. Boot puts both back to
// their starting state, and Display hands out pointers into the live record. Time moves through
// AdvanceClock, which the attached host calls from its Idle; waiting code goes through IdleUntil,
// directly or by PassTime and PacedIdle. Terminate ends the program by exception.
Machine& theMachine = *new Machine;
Attachments attached;

namespace {

struct ProgramVariable {
  void* at;
  size_t bytes;
};

// Filled before main, by the program's initializers: made on first use.
std::vector<ProgramVariable>& ProgramVariables() {
  static std::vector<ProgramVariable>& variables = *new std::vector<ProgramVariable>;
  return variables;
}

}  // namespace

void ZeroAtBoot(void* variable, size_t bytes) {
  ProgramVariables().push_back({variable, bytes});
}

void Boot(uint32_t heapLimit) {
  for (const ProgramVariable& v : ProgramVariables()) std::memset(v.at, 0, v.bytes);
  // The change count goes on across a boot: a host never takes the new machine's screen for
  // the picture it showed of the old one.
  const uint64_t changes = theMachine.displayChanges;
  // Comes before the attachments and the record are reset, because closing the open handles needs
  // both the old disk and the old handle table.
  AttachDisk(nullptr);
  attached = Attachments{};
  theMachine = Machine{};
  ReleaseHeap();
  ForgetFileNotes();
  // The new record starts at count 0, so the saved count is put back. A host that showed count 41
  // finds every row at 42 and converts them all.
  theMachine.displayChanges = changes + 1;
  std::fill(std::begin(theMachine.rowChanges), std::end(theMachine.rowChanges), changes + 1);
  theMachine.heapLimit = heapLimit;
  SetDefaultPalette(theMachine.dac);
  ConsoleClear();
}

DisplayView Display() {
  const MouseDriver& d = theMachine.mouse;
  return {theMachine.mode,
          theMachine.vram,
          theMachine.dac,
          theMachine.text,
          theMachine.cursorRow,
          theMachine.cursorColumn,
          PointerShown(),
          PointerX(),
          PointerY(),
          d.x,
          theMachine.keyCount,
          theMachine.displayChanges,
          theMachine.pointerShownUntil,
          theMachine.rowChanges};
}

void AttachHost(Host* h) {
  attached.host = h;
}

void WatchOpens(OpenWatch watch) {
  attached.openWatch = watch;
}

uint64_t Clock() {
  return theMachine.clockUs;
}

void AdvanceClock(uint64_t t) {
  // A time at or before the present is ignored, so the clock never runs backwards.
  if (t > theMachine.clockUs) theMachine.clockUs = t;
}

void IdleUntil(uint64_t until) {
  if (attached.disk != nullptr) attached.disk->Idle();
  if (attached.host == nullptr) {
    AdvanceClock(until);
    return;
  }
  // The host is called even when until is already reached, so a zero-length idle still lets it
  // deliver input.
  do {
    attached.host->Idle(until);
  } while (theMachine.clockUs < until);
}

void PassTime(uint64_t us) {
  IdleUntil(theMachine.clockUs + us);
}

void PacedIdle(PacedKind kind) {
  const auto k = static_cast<size_t>(kind);
  // A poll that returned at 5000 us and is repeated at 5000 idles until 6000; repeated at 5200, it
  // takes no time of its own.
  const bool spinning =
      theMachine.pacedReturned[k] && theMachine.pacedReturnTime[k] == theMachine.clockUs;
  IdleUntil(theMachine.clockUs + (spinning ? 1000 : 0));
  theMachine.pacedReturned[k] = true;
  // Taken after the idle, so time spent inside it does not count as progress by the caller.
  theMachine.pacedReturnTime[k] = theMachine.clockUs;
}

void KeyTestIdle() {
  PacedIdle(PacedKind::KeyTest);
}

void Terminate(int code) {
  CloseAllFiles();
  throw ProgramEnd{code};
}

void ConsoleToHost(std::string_view bytes) {
  if (attached.host != nullptr) attached.host->ConsoleOutput(bytes);
}

}  // namespace pc
