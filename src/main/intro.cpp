#include "main/intro.h"

#include "graphics/palette.h"
#include "graphics/pictures.h"
#include "input/keyboard.h"
#include "runtime/keys.h"
#include "runtime/timing.h"

void ShowIntro() {
  LoadPalette("logotipo.pal", 0);
  BlackPalette();
  ScreenBuffer* picture = nullptr;
  LoadImage("logotipo.dib", 0, picture);
  ShowImage(picture);
  FadeIn(150);
  FlushKeyboard();
  Delay(3000);
  while (!KeyPressed()) {
  }
  FlushKeyboard();
  FadeOut(100);
  FreeImage(picture);
  LoadPalette("presenta.pal", 0);
  LoadImage("presenta.dib", 0, picture);
  ShowImage(picture);
  FadeIn(30);
  FlushKeyboard();
  Delay(5000);
  // Original: the key stays pending; the main menu reads it first, and ESC there ends the game
  // at once.
  while (!KeyPressed()) {
  }
  FadeOut(200);
  FreeImage(picture);
}
