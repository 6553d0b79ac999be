/*
 * Runs the screens one after another from a flat loop: the record passed in picks a screen
 * function, and the record that function returns picks the next one. The settings travel only
 * inside these records.
 */
#include "main/chain.h"

#include "game/play.h"
#include "menus/config.h"
#include "menus/credits.h"
#include "menus/info.h"
#include "menus/menu.h"

namespace {

// The screen the call names, with its arguments; what it returns is the call it makes next.
ScreenCall MakeScreenCall(const ScreenCall& call) {
  switch (call.screen) {
    case Screen::MainMenu:
      return MainMenu(call.lives, call.startLevel, call.speed);
    case Screen::PlayGame:
      return PlayGame(call.lives, call.startLevel, call.speed);
    case Screen::InfoScreens:
      // The one call here that takes pageSet; the other screens ignore the field.
      return InfoScreens(call.lives, call.startLevel, call.speed, call.pageSet);
    case Screen::ConfigScreen:
      return ConfigScreen(call.lives, call.startLevel, call.speed);
    case Screen::CreditsScreen:
      return CreditsScreen(call.lives, call.startLevel, call.speed);
    // RunScreenChain tests for None before calling, so this case just completes the switch.
    case Screen::None:
      break;
  }
  return {};
}

}  // namespace

void RunScreenChain(ScreenCall first) {
  ScreenCall call = first;
  while (call.screen != Screen::None) call = MakeScreenCall(call);
}
