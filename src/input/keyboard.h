// Emptying the BIOS keyboard buffer. A second code held by the run time's key read stays.
#pragma once

void FlushKeyboard();
