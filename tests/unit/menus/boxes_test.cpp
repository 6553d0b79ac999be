// The hot zones, click boxes and markers of the menu screens: each answers on exactly the pixels
// of its zone in the screens' layout, strict bounds on both sides.
#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/screenbuffer.h"
#include "input/mouse.h"
#include "menus/box.h"
#include "menus/config.h"
#include "menus/credits.h"
#include "menus/info.h"
#include "menus/menu.h"
#include "screen_common/click_zones.h"

namespace {

// Writes the mouse state directly, with no driver or event behind it. The raw column is twice the
// screen column, so x = 160 gives rawX 320; left = 0 places the pointer without a click.
void PointerAt(uint16_t x, uint16_t y, uint8_t left = 1) {
  MouseState = {.leftButton = left,
                .rightButton = 0,
                .handlerBusy = 0,
                .rawX = static_cast<uint16_t>(2 * x),
                .y = y,
                .screenX = x};
}

// The four corners inside and, for each side, the point just outside it.
template <typename Hit>
void ExpectBounds(const ScreenRect& b, Hit hit, const char* what) {
  // The rectangle's edges count as part of the zone: all four corners must answer, while one pixel
  // further out must not. A hit test with strict comparisons therefore has to compare against left
  // - 1 and right + 1.
  const uint16_t xs[] = {b.left, b.right}, ys[] = {b.top, b.bottom};
  for (const uint16_t x : xs) {
    for (const uint16_t y : ys) {
      PointerAt(x, y);
      EXPECT_TRUE(hit()) << what << " at " << x << "," << y;
    }
  }
  // Each outside point leaves the zone on one side only and stays centred on the other axis, so a
  // failure names the side that is wrong. The subtraction is unsigned, so left and top must be at
  // least 1 for the point to be a neighbour.
  const uint16_t midX = static_cast<uint16_t>((b.left + b.right) / 2);
  const uint16_t midY = static_cast<uint16_t>((b.top + b.bottom) / 2);
  const uint16_t outside[][2] = {{static_cast<uint16_t>(b.left - 1), midY},
                                 {static_cast<uint16_t>(b.right + 1), midY},
                                 {midX, static_cast<uint16_t>(b.top - 1)},
                                 {midX, static_cast<uint16_t>(b.bottom + 1)}};
  for (const auto& p : outside) {
    PointerAt(p[0], p[1]);
    EXPECT_FALSE(hit()) << what << " at " << p[0] << "," << p[1];
  }
  // Position alone must not count: the same middle point with the flag clear is a miss.
  PointerAt(midX, midY, 0);
  EXPECT_FALSE(hit()) << what << " without the left-button flag";
}

TEST(MenuZones, EachEntryAnswersStrictlyInsideItsBand) {
  // Entries count from 1 and the zone table from 0; a result of 0 means that no entry was clicked.
  for (uint8_t entry = 1; entry <= 5; ++entry) {
    ExpectBounds(
        kMenuEntryZones[entry - 1], [entry] { return ClickedMenuEntry() == entry; }, "entry");
  }
  // Where the driver's reset leaves the pointer lies in no zone.
  PointerAt(160, 100);
  EXPECT_EQ(ClickedMenuEntry(), 0);
}

TEST(MenuZones, EntryOneAtItsOuterBounds) {
  // Literal coordinates pin the zone itself, which the table-driven test cannot do. Columns 129 to
  // 190 and rows 87 to 99 answer, and each neighbour just beyond gives 0.
  const struct {
    uint16_t x, y;
    uint8_t entry;
  } cases[] = {{128, 93, 0}, {129, 93, 1}, {190, 93, 1}, {191, 93, 0},
               {160, 86, 0}, {160, 87, 1}, {160, 99, 1}, {160, 100, 0}};
  for (const auto& c : cases) {
    PointerAt(c.x, c.y);
    EXPECT_EQ(ClickedMenuEntry(), c.entry) << c.x << "," << c.y;
  }
}

TEST(InfoButtons, BackAndContinueBoxes) {
  ExpectBounds(
      kInfoBackZone, [] { return ClickedIn(kBackButton); }, "back");
  ExpectBounds(
      kInfoContinueZone, [] { return ClickedIn(kContinueButton); }, "continue");
  // The point (18, 171) is the first one inside the back box; moving one pixel left or up misses
  // it. Both boxes are asked about each point, so an overlap would show.
  const struct {
    uint16_t x, y;
    bool back, next;
  } cases[] = {{18, 171, true, false},
               {17, 171, false, false},
               {18, 170, false, false},
               {228, 185, false, true},
               {160, 100, false, false}};
  for (const auto& c : cases) {
    PointerAt(c.x, c.y);
    EXPECT_EQ(ClickedIn(kBackButton), c.back) << c.x << "," << c.y;
    EXPECT_EQ(ClickedIn(kContinueButton), c.next) << c.x << "," << c.y;
  }
}

TEST(CreditsButton, OneBox) {
  ExpectBounds(
      kCreditsBackZone, [] { return ClickedIn(kCreditsButton); }, "credits");
}

// The defaults double as the "nothing changed" result that a click outside the boxes is compared
// with.
struct Settings {
  int16_t lives = 3, startLevel = 1, speed = 59;
  bool operator==(const Settings&) const = default;
};

// Starts from fresh defaults on each call, so no click carries over into the next case.
Settings ClickConfig(uint16_t x, uint16_t y) {
  Settings s;
  PointerAt(x, y);
  ApplyConfigClicks(s.lives, s.startLevel, s.speed);
  return s;
}

TEST(ConfigBoxes, SliderSetsTheSpeedFromThePointer) {
  // Inside the slider the speed is x - 164: column 165 gives 1, column 200 gives 36 and column 281
  // gives 117. Outside columns 165 to 281 or rows 64 to 76 the speed stays at 59.
  const struct {
    uint16_t x, y;
    int16_t speed;
  } cases[] = {{164, 70, 59}, {165, 70, 1},  {281, 70, 117}, {282, 70, 59},
               {200, 63, 59}, {200, 64, 36}, {200, 76, 36},  {200, 77, 59}};
  for (const auto& c : cases) {
    EXPECT_EQ(ClickConfig(c.x, c.y).speed, c.speed) << c.x << "," << c.y;
  }
}

TEST(ConfigBoxes, NumbersAnswerFromOnePixelPastTheirMarker) {
  for (int16_t n = 1; n <= 5; ++n) {
    // Start from a value no box gives, so a click that changes nothing shows.
    ExpectBounds(
        kLivesZones[n - 1],
        [n] {
          // Besides the clicked value, the lambda requires the other two settings to be untouched,
          // so a box that reaches into another group fails.
          int16_t l = 9, s = 1, v = 59;
          ApplyConfigClicks(l, s, v);
          return l == n && s == 1 && v == 59;
        },
        "lives");
  }
  for (int16_t n = 1; n <= 6; ++n) {
    ExpectBounds(
        kStartLevelZones[n - 1],
        [n] {
          int16_t l = 3, s = 9, v = 59;
          ApplyConfigClicks(l, s, v);
          return l == 3 && s == n && v == 59;
        },
        "start level");
  }
  // The marker's own corner is not part of the box.
  EXPECT_EQ(ClickConfig(138, 85), Settings{});
  EXPECT_EQ(ClickConfig(151, 114), Settings{});
}

TEST(ConfigBoxes, ExitButton) {
  ExpectBounds(
      kConfigExitZone, [] { return ClickedConfigExit(); }, "exit");
}

class ConfigMarkers : public ::testing::Test {
 protected:
  // 1 x 1 sprites: the marker colour 7, the bar colour 9.
  const Sprite marker[3] = {1, 1, 7};
  const Sprite bar[3] = {1, 1, 9};
  ScreenBuffer target = {};

  // Counts the pixels that are not 0, the colour of the cleared buffer. With 1 x 1 sprites that is
  // the number of markers drawn, provided no two share a pixel.
  int Drawn() const {
    int n = 0;
    for (const uint8_t p : target.pixel) n += p != 0;
    return n;
  }
  uint8_t At(int x, int y) const { return target.pixel[x + 320 * y]; }
};

TEST_F(ConfigMarkers, DefaultSettings) {
  DrawConfigValues(3, 1, 59, bar, marker, &target);
  // Lives 3 is the third lives column, start level 1 the first level column, and the bar stands at
  // 164 + 59 = 223.
  EXPECT_EQ(At(177, 85), 7);
  EXPECT_EQ(At(151, 114), 7);
  EXPECT_EQ(At(223, 64), 9);
  EXPECT_EQ(Drawn(), 3);
}

TEST_F(ConfigMarkers, EveryValueHasItsMarkerAndNoneOutsideTheRange) {
  const int16_t livesX[5] = {138, 157, 177, 198, 218};
  const int16_t levelX[6] = {151, 170, 191, 210, 230, 250};
  for (int16_t n = 1; n <= 6; ++n) {
    // Without clearing, the markers of earlier values would stay and raise the count.
    target = {};
    DrawConfigValues(n, n, 1, bar, marker, &target);
    if (n <= 5) {
      EXPECT_EQ(At(livesX[n - 1], 85), 7) << n;
    }
    EXPECT_EQ(At(levelX[n - 1], 114), 7) << n;
    EXPECT_EQ(At(165, 64), 9);
    // Six is a valid start level but not a valid number of lives, so only the level marker and the
    // bar remain.
    EXPECT_EQ(Drawn(), n <= 5 ? 3 : 2) << n;
  }
  target = {};
  // Lives 0 and start level 7 lie just outside their ranges and draw nothing; the bar alone is
  // left, at 164 + 117 = 281.
  DrawConfigValues(0, 7, 117, bar, marker, &target);
  EXPECT_EQ(At(281, 64), 9);
  EXPECT_EQ(Drawn(), 1);
}

}  // namespace
