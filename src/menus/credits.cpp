#include "menus/credits.h"

#include "graphics/palette.h"
#include "graphics/pictures.h"
#include "input/mouse.h"

const Box kCreditsButton = StrictBox(kCreditsBackZone);

ScreenCall CreditsScreen(int16_t lives, int16_t startLevel, int16_t speed) {
  ScreenBuffer* picture = nullptr;
  if (InitMouse()) {
    bool done = false;
    LoadImage("creditos.dib", 0, picture);
    ShowImage(picture);
    LoadPalette("creditos.pal", 0);
    FadeIn(60);
    ShowMouse();
    SetMouseLimits();
    while (!done) {
      PollMouse();
      if (ClickedIn(kCreditsButton)) done = true;
    }
  }
  // Original: without a driver this fades the picture still in video memory up and out again.
  FadeOut(60);
  if (picture != nullptr) FreeImage(picture);
  return {Screen::MainMenu, lives, startLevel, speed, 0};
}
