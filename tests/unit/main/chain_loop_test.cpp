// The screen chain's loop with stand-in screens: ten thousand trips through the menu and a
// screen, each screen seeing the stack exactly where the first one saw it, and every call
// carrying the settings and the page set the previous screen returned.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "game/play.h"
#include "main/chain.h"
#include "menus/config.h"
#include "menus/credits.h"
#include "menus/info.h"
#include "menus/menu.h"

namespace {

constexpr int kTrips = 10000;

struct Seen {
  Screen screen;
  int16_t lives, startLevel, speed;
  uint8_t pageSet;
  const void* frame;
};

std::vector<Seen> seen;

void Record(Screen screen, int16_t lives, int16_t startLevel, int16_t speed, uint8_t pageSet,
            const void* frame) {
  seen.push_back({screen, lives, startLevel, speed, pageSet, frame});
}

// The menu picks the screens in turn; the configuration raises the speed by one each time.
constexpr Screen kPicks[] = {Screen::PlayGame, Screen::InfoScreens, Screen::ConfigScreen,
                             Screen::CreditsScreen, Screen::InfoScreens};

}  // namespace

ScreenCall MainMenu(int16_t lives, int16_t startLevel, int16_t speed) {
  Record(Screen::MainMenu, lives, startLevel, speed, 0, __builtin_frame_address(0));
  static int menus = 0;
  const int n = menus++;
  if (n == kTrips) return {Screen::None, lives, startLevel, speed, 0};
  const uint8_t pageSet = n % 5 == 1 ? 2 : n % 5 == 4 ? 1 : 0;
  return {kPicks[n % 5], lives, startLevel, speed, pageSet};
}

ScreenCall PlayGame(int16_t lives, int16_t startLevel, int16_t speed) {
  Record(Screen::PlayGame, lives, startLevel, speed, 0, __builtin_frame_address(0));
  return {Screen::MainMenu, lives, startLevel, speed, 0};
}

ScreenCall InfoScreens(int16_t lives, int16_t startLevel, int16_t speed, uint8_t pageSet) {
  Record(Screen::InfoScreens, lives, startLevel, speed, pageSet, __builtin_frame_address(0));
  return {Screen::MainMenu, lives, startLevel, speed, 0};
}

ScreenCall ConfigScreen(int16_t lives, int16_t startLevel, int16_t speed) {
  Record(Screen::ConfigScreen, lives, startLevel, speed, 0, __builtin_frame_address(0));
  return {Screen::MainMenu, lives, startLevel, static_cast<int16_t>(speed % 117 + 1), 0};
}

ScreenCall CreditsScreen(int16_t lives, int16_t startLevel, int16_t speed) {
  Record(Screen::CreditsScreen, lives, startLevel, speed, 0, __builtin_frame_address(0));
  return {Screen::MainMenu, lives, startLevel, speed, 0};
}

namespace {

TEST(ScreenChain, TenThousandTripsKeepTheStackAndCarryTheSettings) {
  seen.reserve(2 * kTrips + 1);
  RunScreenChain({Screen::MainMenu, 3, 1, 59, 0});
  ASSERT_EQ(seen.size(), 2u * kTrips + 1);
  // Where each kind of screen first saw its frame.
  std::map<Screen, const void*> frames;
  int16_t speed = 59;
  for (size_t i = 0; i < seen.size(); ++i) {
    const Seen& s = seen[i];
    ASSERT_EQ(s.frame, frames.try_emplace(s.screen, s.frame).first->second) << "call " << i;
    ASSERT_EQ(s.lives, 3);
    ASSERT_EQ(s.startLevel, 1);
    ASSERT_EQ(s.speed, speed) << "call " << i;
    if (i % 2 == 0) {
      ASSERT_EQ(s.screen, Screen::MainMenu);
      continue;
    }
    const int n = static_cast<int>(i / 2);
    ASSERT_EQ(s.screen, kPicks[n % 5]) << "call " << i;
    if (s.screen == Screen::InfoScreens) {
      ASSERT_EQ(s.pageSet, n % 5 == 1 ? 2 : 1);
    }
    if (s.screen == Screen::ConfigScreen) speed = static_cast<int16_t>(speed % 117 + 1);
  }
}

}  // namespace
