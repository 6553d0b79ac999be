// The main menu: the hub of the program. Five entries picked with the mouse lead to the game and
// the other screens; ESC wipes the picture and leaves the program through the closing screen.
#pragma once

#include <cstdint>

#include "screen_common/screen_call.h"

// Called by the screen chain at start-up and every time a screen is left, with the settings to
// pass on. Checks for the mouse driver (reporting a missing one in text mode), shows the menu
// until an entry is clicked or ESC is read, and returns the chosen screen with the same three
// values. After the closing screen or the driver error it returns Screen::None, the text screen
// showing. Holds its picture only while it runs; leaves the pointer shown for the next screen.
ScreenCall MainMenu(int16_t lives, int16_t startLevel, int16_t speed);

// The menu's entries from the top down, numbered 1 to 5 as the menu counts them.
enum MenuEntry : uint8_t {
  kNoEntry = 0,
  kPlayEntry = 1,
  kInstructionsEntry = 2,
  kConfigEntry = 3,
  kCreditsEntry = 4,
  kGreetingsEntry = 5,
};

// The entry (1 to 5) whose hot zone holds a click, kNoEntry for none; tested in the order 1
// to 5. Called by MainMenu once a pass, after PollMouse; changes nothing.
uint8_t ClickedMenuEntry();
