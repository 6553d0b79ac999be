// One game, from the click on JUGAR to the high-score screen. Called by the screen chain when the
// main menu's entry 1 is chosen; returns the main menu with the settings it received.
#pragma once

#include <cstdint>

#include "main/screen_call.h"

ScreenCall PlayGame(int16_t lives, int16_t startLevel, int16_t speed);
