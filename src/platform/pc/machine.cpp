// The machine record, machine time and program end.
#include "platform/pc/internal.h"

namespace pc {
namespace {

Machine machine;
Host* host = nullptr;

constexpr int kPacedKinds = 2;
bool pacedReturned[kPacedKinds] = {};
uint64_t pacedReturnTime[kPacedKinds] = {};

}  // namespace

Machine& State() {
  return machine;
}

void PowerOn(uint32_t heapLimit) {
  CloseAllFiles();
  ReleaseAllBlocks();
  machine = Machine{};
  machine.heapLimit = heapLimit;
  SetDefaultPalette(machine.dac);
  ResetConsole();
  ResetKeyboard();
  ResetMouseDriver();
  ResetPacing();
}

void AttachHost(Host* h) {
  host = h;
}

uint64_t Clock() {
  return machine.clockUs;
}

void AdvanceClock(uint64_t t) {
  if (t > machine.clockUs) machine.clockUs = t;
}

void IdleUntil(uint64_t until) {
  if (host == nullptr) {
    AdvanceClock(until);
    return;
  }
  do {
    host->Idle(until);
  } while (machine.clockUs < until);
}

void PassTime(uint64_t us) {
  IdleUntil(machine.clockUs + us);
}

void ResetPacing() {
  for (int k = 0; k < kPacedKinds; ++k) pacedReturned[k] = false;
}

void PacedIdle(int kind) {
  bool spinning = pacedReturned[kind] && pacedReturnTime[kind] == machine.clockUs;
  IdleUntil(machine.clockUs + (spinning ? 1000 : 0));
  pacedReturned[kind] = true;
  pacedReturnTime[kind] = machine.clockUs;
}

void KeyTestIdle() {
  PacedIdle(0);
}

void Terminate(int code) {
  CloseAllFiles();
  throw ProgramEnd{code};
}

void ConsoleToHost(std::string_view bytes) {
  if (host != nullptr) host->ConsoleOutput(bytes);
}

}  // namespace pc
