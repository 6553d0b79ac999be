// Keys through the run time. A key without a character (arrows, function keys, Alt+letter) reads
// as 0 and, at the next read, as its scan code; that second code is held by the run time, not in
// the BIOS buffer, so FlushKeyboard does not remove it and KeyPressed still reports it.
#pragma once

#include <cstdint>

// True when a key is waiting or a second code is due; consumes nothing. An idle point: 1 ms of
// machine time when none passed since the previous call returned.
bool KeyPressed();
// Waits for a key and returns its character (or the held second code).
uint8_t ReadKey();
