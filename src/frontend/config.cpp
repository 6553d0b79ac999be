/*
 * Runs the configuration screen, where lives, start level and speed are set with the mouse.
 * ConfigScreen loads the art and loops: it copies the background, polls the mouse, draws the
 * values, applies clicks and tests the exit button. The drawing and click functions hold no state
 * of their own, and the chosen values travel back to the main menu in the returned ScreenCall.
 */
#include "frontend/config.h"

#include "frontend/box.h"
#include "graphics/palette.h"
#include "graphics/pictures.h"
#include "graphics/sprites.h"
#include "input/mouse.h"

namespace {

struct Marker {
  int16_t x, y;
};

// Top-left corners of the marker over each number of "config.dib".
constexpr Marker kLivesMarkers[5] = {{138, 85}, {157, 85}, {177, 85}, {198, 85}, {218, 85}};
constexpr Marker kStartLevelMarkers[6] = {{151, 114}, {170, 114}, {191, 114},
                                          {210, 114}, {230, 114}, {250, 114}};

// Each number's box starts one pixel right of and below its marker's corner.
constexpr Box kSpeedSlider = {164, 282, 63, 77};
// Boxes are given as left, right, top, bottom. Entry n - 1 belongs to value n here and in the
// marker table, so both must keep the same order and length.
constexpr Box kLivesBoxes[5] = {
    {138, 152, 85, 104}, {157, 172, 85, 104}, {177, 197, 85, 104},
    {198, 213, 85, 104}, {218, 231, 85, 104},
};
constexpr Box kStartLevelBoxes[6] = {
    {151, 165, 114, 133}, {170, 186, 114, 133}, {191, 205, 114, 133},
    {210, 226, 114, 133}, {230, 244, 114, 133}, {250, 263, 114, 133},
};
constexpr Box kExitButton = {17, 88, 170, 189};

// The slider's left end: a speed of v puts the bar at x 164 + v.
constexpr int16_t kSliderOrigin = 164;

void DrawMarker(int16_t value, const Marker* markers, int16_t count, const Sprite* marker,
                ScreenBuffer* target) {
  // A value outside the table gets no marker, which also keeps the index below within bounds.
  if (value < 1 || value > count) return;
  const Marker& m = markers[value - 1];
  DrawSprite(m.x, m.y, marker, target);
}

}  // namespace

void DrawConfigValues(int16_t lives, int16_t startLevel, int16_t speed, const Sprite* bar,
                      const Sprite* marker, ScreenBuffer* target) {
  DrawMarker(lives, kLivesMarkers, 5, marker, target);
  DrawMarker(startLevel, kStartLevelMarkers, 6, marker, target);
  DrawSprite(static_cast<int16_t>(speed + kSliderOrigin), 64, bar, target);
}

void ApplyConfigClicks(int16_t& lives, int16_t& startLevel, int16_t& speed) {
  // The inverse of the bar's placement in DrawConfigValues: a click at x 200 sets the speed to 36,
  // and the bar is then drawn at 164 + 36 = 200.
  if (ClickedIn(kSpeedSlider)) speed = static_cast<int16_t>(MouseState.screenX - kSliderOrigin);
  for (int16_t n = 1; n <= 5; ++n) {
    if (ClickedIn(kLivesBoxes[n - 1])) lives = n;
  }
  for (int16_t n = 1; n <= 6; ++n) {
    if (ClickedIn(kStartLevelBoxes[n - 1])) startLevel = n;
  }
}

bool ClickedConfigExit() {
  return ClickedIn(kExitButton);
}

ScreenCall ConfigScreen(int16_t lives, int16_t startLevel, int16_t speed) {
  bool firstPass = true;
  ScreenBuffer* background = nullptr;
  LoadImage("config.dib", 0, background);
  ScreenBuffer* work = AllocateScreenBuffer();
  LoadPalette("Trompe.pal", 0);
  Sprite* bar = nullptr;
  LoadSprite("S_Barra.spr", 0, bar);
  Sprite* marker = nullptr;
  LoadSprite("S_Number.spr", 0, marker);
  for (;;) {
    // Starting from a clean background on every pass removes the markers and bar of the previous
    // one.
    CopyBuffer(background, work);
    PollMouse();
    // The values are drawn as they stand before this pass's click: a change shows on the next
    // pass that presents.
    DrawConfigValues(lives, startLevel, speed, bar, marker, work);
    ApplyConfigClicks(lives, startLevel, speed);
    // After the first pass the screen is presented only while the left button is down, as nothing
    // else changes the values.
    if (MouseState.leftButton == 1) {
      HideMouse();
      PresentBuffer(work);
      ShowMouse();
    }
    // The first pass presents without a click, so that there is a picture to fade in, and shows
    // the pointer only once the fade is done.
    if (firstPass) {
      PresentBuffer(work);
      FadeIn(20);
      ShowMouse();
      firstPass = false;
    }
    if (ClickedConfigExit()) break;
  }
  FadeOut(30);
  FreeImage(background);
  FreeSprite(bar);
  FreeSprite(marker);
  FreeImage(work);
  return {Screen::MainMenu, lives, startLevel, speed, 0};
}
