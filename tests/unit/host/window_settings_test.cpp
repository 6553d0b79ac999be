// The window's settings file: what is written is read back the same; a line not understood is
// said with its number and left out, the rest still taken.
#include "host/window/window_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fields are given values other than the defaults seen below (width 0, pad speed 1.0, scaling
// Whole), so one lost in writing or reading shows up in the comparison.
TEST(WindowSettings, WrittenIsReadBackTheSame) {
  host::WindowSettings settings;
  settings.width = 700;
  settings.height = 500;
  settings.placed = true;
  // Negative, so the sign has to survive the trip through the text.
  settings.x = -20;
  settings.y = 40;
  settings.fullScreen = true;
  settings.look = {host::Scaling::Sharp, false};
  // Within the 0.25 to 4 the reader accepts, and exact in binary, so comparing for equality is
  // sound.
  settings.padSpeed = 2.25;
  settings.keys[static_cast<size_t>(host::WindowAction::Pause)] = {{SDLK_p, KMOD_CTRL},
                                                                   {SDLK_F12, KMOD_NONE}};
  host::WindowSettings read;
  std::vector<std::string> problems;
  host::ReadWindowSettings(host::WindowSettingsText(settings), read, problems);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(read, settings);
  // The defaults too, Alt+Keypad Enter's name with its space.
  host::WindowSettings defaults;
  host::ReadWindowSettings(host::WindowSettingsText({}), defaults, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(defaults, host::WindowSettings{});
}

TEST(WindowSettings, WhatIsNotUnderstoodIsSaidAndLeftOut) {
  host::WindowSettings read;
  std::vector<std::string> problems;
  host::ReadWindowSettings(
      "# a comment\n"
      "window = 100x100\n"
      "scale = blurry\n"
      "aspect = off\r\n"
      "keys.help = Ctrl+Nothing\n"
      "volume = 11\n"
      "pad_speed = 9\n"
      "just words\n"
      "keys.screenshot = F9, Shift+F9\n",
      read, problems);
  EXPECT_EQ(problems,
            (std::vector<std::string>{"line 2: bad value \"100x100\"",
                                      "line 3: no scaling blurry (whole, sharp or stretch)",
                                      "line 5: no key Ctrl+Nothing", "line 6: no setting volume",
                                      "line 7: no pad speed 9 (0.25 to 4)", "line 8: no \"=\""}));
  // The refused 9 is not clamped to 4.
  EXPECT_EQ(read.padSpeed, 1.0);
  EXPECT_EQ(read.width, 0);
  EXPECT_EQ(read.look.scaling, host::Scaling::Whole);
  EXPECT_FALSE(read.look.aspect);
  // A key that cannot be read leaves the action its default keys, not an empty list.
  EXPECT_EQ(read.keys[static_cast<size_t>(host::WindowAction::Help)],
            host::DefaultWindowKeys()[static_cast<size_t>(host::WindowAction::Help)]);
  EXPECT_EQ(read.keys[static_cast<size_t>(host::WindowAction::Screenshot)],
            (std::vector<host::WindowKey>{{SDLK_F9, KMOD_NONE}, {SDLK_F9, KMOD_SHIFT}}));
}

}  // namespace
