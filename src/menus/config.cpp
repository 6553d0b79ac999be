#include "menus/config.h"

#include "graphics/palette.h"
#include "graphics/pictures.h"
#include "graphics/sprites.h"
#include "input/mouse.h"
#include "menus/box.h"

namespace {

// The slider's left end: a speed of v puts the bar at x 164 + v.
constexpr int16_t kSliderOrigin = kSpeedSliderZone.left - 1;

// The marker's corner is the strict bound of the number's box: one pixel left of and above it.
void DrawMarker(int16_t value, const ScreenRect* zones, int16_t count, const Sprite* marker,
                ScreenBuffer* target) {
  if (value < 1 || value > count) return;
  const Box box = StrictBox(zones[value - 1]);
  DrawSprite(static_cast<int16_t>(box.left), static_cast<int16_t>(box.top), marker, target);
}

}  // namespace

void DrawConfigValues(int16_t lives, int16_t startLevel, int16_t speed, const Sprite* bar,
                      const Sprite* marker, ScreenBuffer* target) {
  DrawMarker(lives, kLivesZones, 5, marker, target);
  DrawMarker(startLevel, kStartLevelZones, 6, marker, target);
  DrawSprite(static_cast<int16_t>(speed + kSliderOrigin), 64, bar, target);
}

void ApplyConfigClicks(int16_t& lives, int16_t& startLevel, int16_t& speed) {
  if (ClickedIn(StrictBox(kSpeedSliderZone)))
    speed = static_cast<int16_t>(MouseState.screenX - kSliderOrigin);
  for (int16_t n = 1; n <= 5; ++n) {
    if (ClickedIn(StrictBox(kLivesZones[n - 1]))) lives = n;
  }
  for (int16_t n = 1; n <= 6; ++n) {
    if (ClickedIn(StrictBox(kStartLevelZones[n - 1]))) startLevel = n;
  }
}

bool ClickedConfigExit() {
  return ClickedIn(StrictBox(kConfigExitZone));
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
    CopyBuffer(background, work);
    PollMouse();
    // Original: the values are drawn as they stand before this pass's click, so a change shows
    // on the next pass that presents.
    DrawConfigValues(lives, startLevel, speed, bar, marker, work);
    ApplyConfigClicks(lives, startLevel, speed);
    if (MouseState.leftButton == 1) {
      HideMouse();
      PresentBuffer(work);
      ShowMouse();
    }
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
