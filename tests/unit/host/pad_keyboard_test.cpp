// The pad's keyboard for a name: the row wraps both ways, the chosen key is typed as the
// keyboard types it, and the label shows the choice with its neighbours.
#include "host/shared/pad_keyboard.h"

#include <gtest/gtest.h>

namespace {

TEST(PadKeyboard, ChoosesTypesAndShows) {
  host::PadKeyboard keyboard{.open = true};
  EXPECT_EQ(host::PadKeyboardKey(keyboard), (pc::Keystroke{'A', 0x1E}));
  host::PadKeyboardStep(keyboard, -1);
  EXPECT_EQ(host::PadKeyboardKey(keyboard), (pc::Keystroke{13, 0x1C})) << "left of A: FIN, Enter";
  host::PadKeyboardStep(keyboard, 1 + 26);
  EXPECT_EQ(host::PadKeyboardKey(keyboard), (pc::Keystroke{'0', 0x0B}));
  host::PadKeyboardStep(keyboard, 40 * 3 + 10);
  EXPECT_EQ(host::PadKeyboardKey(keyboard), (pc::Keystroke{' ', 0x39})) << "wrapped thrice";
  EXPECT_EQ(host::PadKeyboardLabel(keyboard), "\x11 6  7  8  9 [_] .  -  FIN  A \x10");
  keyboard.open = false;
  EXPECT_EQ(host::PadKeyboardLabel(keyboard), "");
}

}  // namespace
