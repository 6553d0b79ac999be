// The screen chain. Every screen, as its last action, hands over to the next one: it returns the
// call to make next instead of making it, and the program's loop makes it, so the stack stays
// the same however long the program runs. Screen::None ends the chain: the program ends.
#pragma once

#include <cstdint>

enum class Screen : uint8_t { None, MainMenu, PlayGame, InfoScreens, ConfigScreen, CreditsScreen };

struct ScreenCall {
  Screen screen = Screen::None;
  int16_t lives = 3;
  int16_t startLevel = 1;
  int16_t speed = 59;
  uint8_t pageSet = 0;  // InfoScreens only: the greetings or the instructions (menus/info.h)
};
