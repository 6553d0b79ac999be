// The pad's stick and d-pad as the pointer: still in the dead zone, to the pixel near the centre
// and with the d-pad's tap, across the screen in about a second at the rim.
#include "host/shared/pad_pointer.h"

#include <gtest/gtest.h>

namespace {

using host::PadPointerMove;
using host::PadPointerState;

// Where the pointer goes in ms milliseconds of the stick held at (x, y), looked at every 10 ms.
struct Travel {
  int x = 0, y = 0;
};
Travel Hold(double x, double y, bool digital, int ms, double speed = 1) {
  PadPointerState state;
  Travel travel;
  for (int t = 0; t < ms; t += 10) {
    const host::PadPointerStep step = PadPointerMove(state, x, y, digital, 10, speed);
    travel.x += step.dx;
    travel.y += step.dy;
  }
  return travel;
}

TEST(PadPointer, StickResponse) {
  const struct {
    const char* what;
    double x, y;
    int ms;
    int minX, maxX, minY, maxY;
  } cases[] = {
      {"the dead zone: still", 0.15, -0.1, 2000, 0, 0, 0, 0},
      {"just out of it, a second: a few pixels", 0.3, 0, 1000, 1, 6, 0, 0},
      {"half way, a second: a slow crossing", 0.6, 0, 1000, 20, 100, 0, 0},
      {"the rim, a second: the whole screen", 1, 0, 1000, 300, 400, 0, 0},
      {"the rim, a tenth of a second: a short hop", -1, 0, 100, -20, -5, 0, 0},
      {"down and left alike", -0.8, 0.8, 500, -200, -40, 40, 200},
  };
  for (const auto& c : cases) {
    const Travel t = Hold(c.x, c.y, false, c.ms);
    EXPECT_GE(t.x, c.minX) << c.what;
    EXPECT_LE(t.x, c.maxX) << c.what;
    EXPECT_GE(t.y, c.minY) << c.what;
    EXPECT_LE(t.y, c.maxY) << c.what;
  }
}

TEST(PadPointer, DigitalTapIsOnePixelAndHoldMoves) {
  EXPECT_EQ(Hold(1, 0, true, 10).x, 1);
  EXPECT_EQ(Hold(0, -1, true, 150).y, -1) << "held less than the repeat: still one pixel";
  EXPECT_GE(Hold(-1, 0, true, 1000).x, -400);
  EXPECT_LE(Hold(-1, 0, true, 1000).x, -200);
  // Two taps, two pixels.
  PadPointerState state;
  int x = 0;
  for (const double pad : {1.0, 0.0, 1.0, 0.0}) x += PadPointerMove(state, pad, 0, true, 10, 1).dx;
  EXPECT_EQ(x, 2);
}

TEST(PadPointer, SpeedScalesAndIsBounded) {
  const int normal = Hold(1, 0, false, 500).x;
  EXPECT_NEAR(Hold(1, 0, false, 500, 2).x, 2 * normal, 2);
  EXPECT_EQ(Hold(1, 0, false, 500, 100).x, Hold(1, 0, false, 500, host::kPadSpeedMax).x);
  EXPECT_EQ(Hold(1, 0, false, 500, 0).x, Hold(1, 0, false, 500, host::kPadSpeedMin).x);
}

TEST(PadPointer, FractionsAreCarriedNotLost) {
  // Looked at every millisecond or every 10, the same way is gone.
  PadPointerState fine, coarse;
  int a = 0, b = 0;
  for (int t = 0; t < 1000; ++t) a += PadPointerMove(fine, 0.5, 0, false, 1, 1).dx;
  for (int t = 0; t < 100; ++t) b += PadPointerMove(coarse, 0.5, 0, false, 10, 1).dx;
  EXPECT_NEAR(a, b, 1);
  EXPECT_GT(a, 0);
}

TEST(PadPointer, AxisOfTheHostsRange) {
  EXPECT_EQ(host::PadAxis(0), 0);
  EXPECT_EQ(host::PadAxis(32767), 1);
  EXPECT_EQ(host::PadAxis(-32768), -1);
}

TEST(PadPointer, SpeedAsWritten) {
  const struct {
    const char* text;
    bool taken;
    double speed;
  } cases[] = {
      {"1", true, 1},    {"0.5", true, 0.5}, {"2.25", true, 2.25}, {".25", true, 0.25},
      {"4", true, 4},    {"4.5", false, 0},  {"0.1", false, 0},    {"", false, 0},
      {" 1", false, 0},  {"1 ", false, 0},   {"1x", false, 0},     {"-1", false, 0},
      {"nan", false, 0}, {"inf", false, 0},  {"0x2", false, 0},    {"+2", false, 0},
  };
  for (const auto& c : cases) {
    double speed = -7;
    EXPECT_EQ(host::ReadPadSpeed(c.text, speed), c.taken) << '"' << c.text << '"';
    EXPECT_EQ(speed, c.taken ? c.speed : -7) << '"' << c.text << '"';
  }
}

}  // namespace
