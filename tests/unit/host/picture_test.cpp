/*
 * Sets up the emulated machine's screen, captures it as an RGB image and checks single pixels, in
 * graphics mode and in text mode, with and without the mouse pointer. The machine is global state,
 * so a test that captures boots it first, then sets mode, memory and pointer, and captures last.
 * The font table is also checked by itself, without a machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "host/shared/console_font.h"
#include "host/shared/picture.h"
#include "pc/input_calls.h"
#include "pc/machine.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb At(const host::Image& image, int x, int y) {
  // Rows lie one after another, three bytes to a pixel; x and y must be inside the image, as
  // nothing is checked here.
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
  return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

void SetMode(uint8_t mode) {
  pc::Regs r;
  r.ax = mode;
  pc::VideoInterrupt(r);
}

void ShowPointerAt(int rawX, int y) {
  pc::Regs r;
  // Function 0 resets the driver and function 1 shows the pointer, so the move must come after
  // both.
  r.ax = 0;
  pc::MouseInterrupt(r);
  r.ax = 1;
  pc::MouseInterrupt(r);
  pc::MouseMoveTo(rawX, y);
}

TEST(Display, GraphicsModeShowsVideoMemoryThroughTheDac) {
  pc::Boot();
  SetMode(0x13);
  uint8_t* dac = pc::State().dac;
  dac[7 * 3] = 63;
  dac[7 * 3 + 1] = 32;
  dac[7 * 3 + 2] = 1;
  pc::VideoMemory()[5 + 320 * 2] = 7;
  const host::Image image = host::CaptureDisplay(pc::Display(), false);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  // The DAC holds 6 bits a colour, stretched to the full 8: 63 gives 255, and 32 gives 130 where a
  // plain times four would give 128.
  EXPECT_EQ(At(image, 5, 2), (Rgb{255, 130, 4}));
  EXPECT_EQ(At(image, 6, 2), (Rgb{0, 0, 0}));
}

TEST(Display, TextCellIsDrawnWithTheConsoleFontInItsColours) {
  pc::Boot();
  pc::State().text[1][2][0] = 'A';
  pc::State().text[1][2][1] = 0x9E;  // blink bit, blue background, yellow foreground
  const host::Image image = host::CaptureDisplay(pc::Display(), false);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  int lit = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool on = (host::kConsoleFont['A'][y] & (0x80 >> x)) != 0;
      lit += on;
      // Cells are 8 by 16, so row 1, column 2 starts at (16, 16). The background stays dark blue:
      // the blink bit does not brighten it.
      EXPECT_EQ(At(image, 16 + x, 16 + y), on ? (Rgb{255, 255, 85}) : (Rgb{0, 0, 170}));
    }
  }
  EXPECT_GT(lit, 10);
}

TEST(Display, ConsoleFontHasTheBoxAndBlockCharacters) {
  const auto& rule = host::kConsoleFont[0xC4];  // ─
  EXPECT_NE(std::find(std::begin(rule), std::end(rule), 0xFF), std::end(rule));
  for (const uint8_t row : host::kConsoleFont[0xDB]) EXPECT_EQ(row, 0xFF);  // █
  EXPECT_EQ(host::kConsoleFont[0xDF][0], 0xFF);                             // ▀
  EXPECT_EQ(host::kConsoleFont[0xDF][15], 0x00);
  for (const uint8_t row : host::kConsoleFont[0]) EXPECT_EQ(row, 0);
}

TEST(Display, PointerIsDrawnOverTheFrameAndNotIntoVideoMemory) {
  pc::Boot();
  SetMode(0x13);
  std::memset(pc::VideoMemory(), 15, 64000);  // white in the default colours
  // The driver counts 640 across in this mode, so raw x 200 is pixel 100; y is taken as it is.
  ShowPointerAt(200, 50);
  const host::Image with = host::CaptureDisplay(pc::Display(), true);
  EXPECT_EQ(At(with, 100, 50), (Rgb{0, 0, 0}));  // the outline at the hot spot
  EXPECT_EQ(At(with, 101, 51), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(with, 101, 53), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(with, 99, 50), (Rgb{255, 255, 255}));  // the frame beside it
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(pc::VideoMemory()[i], 15);
  EXPECT_EQ(At(host::CaptureDisplay(pc::Display(), false), 101, 51), (Rgb{255, 255, 255}));

  // At the corner the pointer is clipped to the frame.
  pc::MouseMoveTo(639, 199);
  EXPECT_EQ(At(host::CaptureDisplay(pc::Display(), true), 319, 199), (Rgb{0, 0, 0}));
}

TEST(Display, PointerOnTheTextScreenIsScaledToItsGrid) {
  pc::Boot();
  ShowPointerAt(200, 50);
  const host::Image image = host::CaptureDisplay(pc::Display(), true);
  // Text is 640 by 400 here: x stays 200 and y doubles from 50 to 100.
  EXPECT_EQ(At(image, 200, 100), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(image, 203, 107), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(host::CaptureDisplay(pc::Display(), false), 203, 107), (Rgb{0, 0, 0}));
}

}  // namespace
