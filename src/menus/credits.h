// The credits screen: one picture, "creditos.dib", and one button back to the menu.
#pragma once

#include <cstdint>

#include "menus/box.h"
#include "screen_common/screen_call.h"

// The button of "creditos.dib", at the bottom in the middle.
extern const Box kCreditsButton;

// Called by the screen chain when the menu's entry 4 is chosen. Resets the mouse; without a
// driver it shows nothing but still fades out. Returns the main menu with the settings it
// received. Reads no key.
ScreenCall CreditsScreen(int16_t lives, int16_t startLevel, int16_t speed);
