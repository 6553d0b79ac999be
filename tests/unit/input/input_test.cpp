// The pointer state: flags kept by the event handler, positions taken by the poll.
#include "input/keyboard.h"
#include "input/mouse.h"
#include "machine_fixture.h"
#include "pc/input_calls.h"
#include "pc/pc.h"
#include "runtime/keys.h"

namespace {

using testing_support::MachineTest;

class MouseTest : public MachineTest {};

// Bit 0 of the argument is the left button and bit 1 the right, so 3 holds both. The release to 0
// leaves the left flag at 1; the move after it brings the flag to 0.
TEST_F(MouseTest, PressWithoutMoveLeavesTheFlagSetUntilTheNextMove) {
  ASSERT_TRUE(InitMouse());
  pc::MouseSetButtons(1);
  pc::MouseSetButtons(0);
  EXPECT_EQ(MouseState.leftButton, 1);
  pc::MouseMoveTo(10, 10);
  EXPECT_EQ(MouseState.leftButton, 0);
  pc::MouseSetButtons(3);
  EXPECT_EQ(MouseState.leftButton, 1);
  EXPECT_EQ(MouseState.rightButton, 1);
  pc::MouseSetButtons(1);  // right released alone: not reported
  EXPECT_EQ(MouseState.rightButton, 1);
  pc::MouseSetButtons(3);  // right pressed again while left is held
  EXPECT_EQ(MouseState.leftButton, 1);
  EXPECT_EQ(MouseState.rightButton, 1);
}

// Halving rounds down: 615 gives 307 and 613 gives 306. 639 would give 319 but is held to 307, and
// y is held to 5 at the top and 185 at the bottom.
TEST_F(MouseTest, PollHalvesRawXWithinTheLimits) {
  ASSERT_TRUE(InitMouse());
  SetMouseLimits();
  const std::pair<int, uint16_t> cases[] = {{615, 307}, {613, 306}, {0, 0}, {639, 307}};
  for (const auto& [raw, screen] : cases) {
    pc::MouseMoveTo(raw, 0);
    PollMouse();
    EXPECT_EQ(MouseState.screenX, screen) << raw;
    EXPECT_EQ(MouseState.y, 5);
  }
  pc::MouseMoveTo(100, 199);
  PollMouse();
  EXPECT_EQ(MouseState.y, 185);
}

TEST_F(MouseTest, NoDriverInstallsNothingAndShutdownKeepsTheFlags) {
  // Set by hand, so that a clearing by the failed InitMouse, or by the later successful one or the
  // shutdown, would be seen.
  MouseState.leftButton = 1;
  pc::PlugMouse(false);
  EXPECT_FALSE(InitMouse());
  EXPECT_EQ(MouseState.leftButton, 1);
  pc::PlugMouse(true);
  ASSERT_TRUE(InitMouse());
  ShowMouse();
  EXPECT_TRUE(pc::PointerShown());
  ShutdownMouse();
  EXPECT_FALSE(pc::PointerShown());
  EXPECT_EQ(MouseState.leftButton, 1);
  // With the handler installed, a move with no button held would clear the flag, as in the first
  // test.
  pc::MouseMoveTo(0, 0);
  EXPECT_EQ(MouseState.leftButton, 1);  // the handler is gone
}

TEST_F(MouseTest, BusyHandlerDropsTheEvent) {
  // Stands for an event that comes while another is being handled.
  MouseState.handlerBusy = 1;
  MouseEventHandler(2, 1);
  EXPECT_EQ(MouseState.leftButton, 0);
}

TEST_F(MouseTest, FlushEmptiesTheBiosBufferOnly) {
  FlushKeyboard();
  for (uint8_t i = 0; i < 10; ++i) pc::PushKeystroke(static_cast<uint8_t>(48 + i), 2);
  FlushKeyboard();
  EXPECT_EQ(pc::State().keyCount, 0);
  // A key without a character is read in two steps, first 0 and then its scan code. After the
  // first read the BIOS buffer no longer holds the key, so the flush cannot take the pending 0x3B.
  pc::PushKeystroke(0, 0x3B);  // F1
  EXPECT_EQ(ReadKey(), 0);
  FlushKeyboard();
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0x3B);
}

}  // namespace
