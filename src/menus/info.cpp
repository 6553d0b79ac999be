/*
 * Shows two text pages in turn, each composed in an off-screen buffer and then presented, and
 * polls the mouse until a button is clicked. The clean background is kept beside the work buffer
 * until page 2 has been started from it.
 */
#include "menus/info.h"

#include "graphics/palette.h"
#include "graphics/pictures.h"
#include "graphics/sprites.h"
#include "input/mouse.h"
#include "menus/pages.h"

// ClickedIn excludes the bounds themselves, so StrictBox moves them out by one pixel to keep the
// zone's edge pixels clickable.
const Box kBackButton = StrictBox(kInfoBackZone);
const Box kContinueButton = StrictBox(kInfoContinueZone);

ScreenCall InfoScreens(int16_t lives, int16_t startLevel, int16_t speed, uint8_t pageSet) {
  // Built once, so each way back to the menu carries the received settings unchanged.
  const ScreenCall menu = {Screen::MainMenu, lives, startLevel, speed, 0};
  ScreenBuffer* work = AllocateScreenBuffer();
  ScreenBuffer* background = nullptr;
  LoadImage("fondo.dib", 0, background);
  CopyBuffer(background, work);
  LoadPalette("trompe.pal", 0);
  if (!InitMouse()) {
    // Nothing has been shown yet: leave it to the menu to report the missing driver.
    FreeImage(background);
    FreeImage(work);
    return menu;
  }
  if (pageSet == kGreetingsPages) {
    DrawGreetingsPage1(work);
  } else {
    DrawInstructionsPage1(work);
  }
  PresentBuffer(work);
  bool done = false;
  FadeIn(60);
  ShowMouse();
  SetMouseLimits();
  bool back = false;
  while (!done) {
    PollMouse();
    if (ClickedIn(kBackButton)) {
      done = true;
      back = true;
    } else if (ClickedIn(kContinueButton)) {
      done = true;
      back = false;
    }
  }
  if (back) {
    FadeOut(30);
    FreeImage(background);
    FreeImage(work);
    return menu;
  }
  // Original: page 1 stays up and nothing is released; the program ends in graphics mode right
  // after.
  if (!InitMouse()) return {Screen::None, lives, startLevel, speed, 0};
  FadeOut(30);
  // Wipes the text of page 1 from the work buffer. The background can be released only after this
  // copy.
  CopyBuffer(background, work);
  FreeImage(background);
  if (pageSet == kGreetingsPages) {
    DrawGreetingsPage2(work);
  } else {
    DrawInstructionsPage2(work);
  }
  PresentBuffer(work);
  // Still true from page 1; without this reset the loop below would not run at all.
  done = false;
  FadeIn(40);
  ShowMouse();
  SetMouseLimits();
  while (!done) {
    PollMouse();
    // Both buttons do the same here, as no page follows.
    if (ClickedIn(kBackButton) || ClickedIn(kContinueButton)) done = true;
  }
  FadeOut(30);
  FreeImage(work);
  return menu;
}
