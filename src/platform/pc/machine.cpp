// The machine record, machine time and program end.
#include "platform/pc/internal.h"

namespace pc {
namespace {

// Never destroyed: what the program still holds when it ends is not torn down under it.
Machine& machine = *new Machine;

}  // namespace

Machine& State() {
  return machine;
}

void Boot(uint32_t heapLimit) {
  // The whole record is replaced, the host pointer with it, so a host is attached after Boot.
  machine = Machine{};
  machine.heapLimit = heapLimit;
  SetDefaultPalette(machine.dac);
  ConsoleClear();
}

DisplayView Display() {
  const MouseDriver& d = machine.mouse;
  return {machine.mode,         machine.vram,          machine.dac, machine.text, machine.cursorRow,
          machine.cursorColumn, PointerShown(),        PointerX(),  PointerY(),   d.x,
          machine.keyCount,     machine.displayChanges};
}

void AttachHost(Host* h) {
  machine.host = h;
}

uint64_t Clock() {
  return machine.clockUs;
}

void AdvanceClock(uint64_t t) {
  // Machine time never runs backwards: an earlier time is ignored.
  if (t > machine.clockUs) machine.clockUs = t;
}

void IdleUntil(uint64_t until) {
  machine.fileCache.Expire();
  if (machine.host == nullptr) {
    AdvanceClock(until);
    return;
  }
  // The host gets its turn even when `until` is already reached. It may return early, but its Idle
  // has to move the clock on, or this loop does not end.
  do {
    machine.host->Idle(until);
  } while (machine.clockUs < until);
}

void PassTime(uint64_t us) {
  IdleUntil(machine.clockUs + us);
}

void PacedIdle(PacedKind kind) {
  const auto k = static_cast<size_t>(kind);
  // A second call of the same kind with the clock still at its last return is a busy loop and
  // costs 1000 us: from 5000 it idles until 6000. Other calls add no time.
  const bool spinning = machine.pacedReturned[k] && machine.pacedReturnTime[k] == machine.clockUs;
  IdleUntil(machine.clockUs + (spinning ? 1000 : 0));
  machine.pacedReturned[k] = true;
  machine.pacedReturnTime[k] = machine.clockUs;
}

void KeyTestIdle() {
  PacedIdle(PacedKind::KeyTest);
}

void Terminate(int code) {
  // Files are committed before the exception starts to unwind the program.
  CloseAllFiles();
  throw ProgramEnd{code};
}

void ConsoleToHost(std::string_view bytes) {
  if (machine.host != nullptr) machine.host->ConsoleOutput(bytes);
}

}  // namespace pc
