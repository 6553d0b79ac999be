// The information screens: two pages of text over "fondo.dib", left with its back and continue
// buttons. Page set 1 is the greetings, any other value the instructions.
#pragma once

#include <cstdint>

#include "menus/box.h"
#include "screen_common/screen_call.h"

// The two page sets: the menu passes one of these; any value but kGreetingsPages shows the
// instructions.
constexpr uint8_t kGreetingsPages = 1;
constexpr uint8_t kInstructionsPages = 2;

// The buttons of "fondo.dib": back at the bottom left, continue at the bottom right.
extern const Box kBackButton;
extern const Box kContinueButton;

// Called by the screen chain when the menu's entry 2 (kInstructionsPages) or 5 (kGreetingsPages)
// is chosen. Resets the mouse for each page; back on page 1 skips page 2. Returns the main menu
// with the settings it received, or Screen::None when the driver stops answering before page 2
// (page 1 then stays on screen and nothing is released: the program is ending). Reads no key.
ScreenCall InfoScreens(int16_t lives, int16_t startLevel, int16_t speed, uint8_t pageSet);
