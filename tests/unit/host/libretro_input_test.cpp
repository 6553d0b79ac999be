/*
 * Checks how a libretro pad and keyboard become the program's input. Pad states go through
 * PadResponse, which gives either steps of motion or a place on the 320 by 200 screen, with a
 * PadMemory carried from one call to the next. Keys go through KeystrokeOfKey, which gives a
 * character and scan code or says that the key types nothing.
 */
#include <gtest/gtest.h>

#include "platform/host/libretro_input.h"
#include "platform/host/libretro_pad.h"
#include "platform/host/scancodes.h"

namespace {

using host::PadMode;
using host::PadResponse;

TEST(LibretroPad, VelocityIsTheSharedResponseOneRefreshAStep) {
  struct Case {
    host::PadState pad;
    int frames;
    int fewest, most;  // pixels moved after the frames
  } cases[] = {
      {{.right = true}, 1, 1, 1},            // a d-pad press: one pixel
      {{.stickX = 2000}, 70, 0, 0},          // inside the dead zone
      {{.stickX = 32767}, 70, 250, 420},     // the rim for a second: about the screen
      {{.stickX = -32768}, 70, -420, -250},  // and back
  };
  for (const Case& c : cases) {
    // A fresh memory for each case, so that nothing held or left over from one pad state speeds up
    // or shifts the next.
    host::PadMemory memory;
    int moved = 0;
    for (int i = 0; i < c.frames; ++i) {
      const host::PadStep step = PadResponse(c.pad, {PadMode::Velocity, 1.0}, memory);
      EXPECT_FALSE(step.absolute);
      // One call stands for one refresh, so 70 of them are about a second. The sum is checked
      // against a range, not an exact figure, leaving the response curve some freedom.
      moved += step.x;
    }
    EXPECT_GE(moved, c.fewest) << c.pad.stickX;
    EXPECT_LE(moved, c.most) << c.pad.stickX;
  }
}

TEST(LibretroPad, PositionMovesOnlyWhenThePlaceChanges) {
  host::PadMemory memory;
  const host::PadSettings settings{PadMode::Position, 1.0};
  EXPECT_FALSE(PadResponse({}, settings, memory).move);  // at rest from the start: the mouse's
  // Left alone puts the pointer at the left edge, x 0, and halfway down, y 100. Held unchanged in
  // the next call, it asks for no move, which leaves the pointer free for the mouse.
  host::PadStep step = PadResponse({.left = true}, settings, memory);
  EXPECT_TRUE(step.move && step.absolute);
  EXPECT_EQ(step.x, 0);
  EXPECT_EQ(step.y, 100);
  EXPECT_FALSE(PadResponse({.left = true}, settings, memory).move);
  // Full right and full up reach the last column, 319, and the first row, 0: the stick's extremes
  // map inside the screen, not one past it.
  step = PadResponse({.stickX = 32767, .stickY = -32768}, settings, memory);
  EXPECT_EQ(step.x, 319);
  EXPECT_EQ(step.y, 0);
}

TEST(LibretroKeys, KeysBecomeTheBiosKeystrokes) {
  struct Case {
    unsigned keycode;
    uint32_t character;
    uint16_t modifiers;
    bool types;
    pc::Keystroke stroke;
  } cases[] = {
      {RETROK_a, 'a', 0, true, {'a', 0x1E}},
      {RETROK_a, 'A', RETROKMOD_SHIFT, true, {'A', 0x1E}},
      {RETROK_RETURN, '\r', 0, true, {13, host::kScanEnter}},
      {RETROK_ESCAPE, 27, 0, true, {27, host::kScanEsc}},
      {RETROK_BACKSPACE, 8, 0, true, {8, host::kScanBackspace}},
      {RETROK_LEFT, 0, 0, true, {0, host::kScanLeft}},
      {RETROK_F10, 0, 0, true, {0, host::kScanF10}},
      {RETROK_a, 0, RETROKMOD_ALT, true, {0, 0x1E}},
      {RETROK_UNKNOWN, 0x00F1, 0, true, {0xA4, 0}},  // ñ, as typed on a Spanish keyboard
      {RETROK_LSHIFT, 0, RETROKMOD_SHIFT, false, {}},
      {RETROK_UNKNOWN, 0x4E2D, 0, false, {}},  // the PC cannot type it
  };
  for (const Case& c : cases) {
    pc::Keystroke stroke{};
    ASSERT_EQ(host::KeystrokeOfKey(c.keycode, c.character, c.modifiers, stroke), c.types)
        << c.keycode << " " << c.character;
    // For a key that types nothing only the refusal is checked, not what is left in the stroke.
    if (c.types) {
      EXPECT_EQ(stroke, c.stroke) << c.keycode << " " << c.character;
    }
  }
}

}  // namespace
