// The screen chain: the loop that makes each screen call in turn.
#pragma once

#include "screen_common/screen_call.h"

// Called once by start-up with the first main menu. Makes the call, then the call that screen
// returned, and so on, until a screen returns Screen::None; the stack stays as it was however
// many screens follow one another.
void RunScreenChain(ScreenCall first);
