// What the parts of the emulated PC share among themselves; not part of its interface.
#pragma once

#include <cstdint>

#include "platform/pc/pc.h"

namespace pc {

// Machine time passes to `until` through the host.
void IdleUntil(uint64_t until);
void SetDefaultPalette(uint8_t dac[768]);
void ResetMouseDriver();
void ResetKeyboard();
void CloseAllFiles();
void ReleaseAllBlocks();
void ResetConsole();
void ResetPacing();
// An idle point paced like a busy loop: 1 ms when no machine time passed since the previous call
// of this kind returned. kind 0 is the pending-key test, 1 the mouse poll.
void PacedIdle(int kind);
// What the console wrote, to the host's standard output.
void ConsoleToHost(std::string_view bytes);

}  // namespace pc
