// What the parts of the emulated PC share among themselves; not part of its interface.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/machine.h"

namespace pc {

// Machine time passes to `until` through the host.
void IdleUntil(uint64_t until);
void SetDefaultPalette(uint8_t dac[kDacBytes]);
// An idle point paced like a busy loop.
void PacedIdle(PacedKind kind);
// What the console wrote, to the host's standard output.
void ConsoleToHost(std::string_view bytes);
// Boot's parts: the heap's blocks freed; the file services' notes for the host forgotten.
void ReleaseHeap();
void ForgetFileNotes();
// Something the display shows may have changed.
inline void DisplayChanged() {
  ++State().displayChanges;
}
// Video memory may have changed anywhere.
void VideoChanged();

}  // namespace pc
