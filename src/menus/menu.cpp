/*
 * Shows the menu picture and polls mouse and keyboard until an entry is clicked or ESC is read,
 * then turns the outcome into the record for the next screen. A click fades the picture out and
 * passes the settings on; ESC shuts the mouse down, returns to text mode and prints the farewell.
 * A failed mouse reset ends the chain before any picture is loaded.
 */
#include "menus/menu.h"

#include <string_view>

#include "graphics/palette.h"
#include "graphics/pictures.h"
#include "graphics/video.h"
#include "input/mouse.h"
#include "menus/box.h"
#include "menus/info.h"
#include "runtime/console.h"
#include "runtime/keys.h"

namespace {

constexpr uint8_t kEsc = 27;

constexpr std::string_view kLongRule =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";
// Centres a rule of 40 characters in the 60-character line: 9 blanks before it and 11 after.
constexpr std::string_view kShortRule =
    "         "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "           ";

// The farewell in code page 437, every line but the blank one 60 characters wide.
constexpr std::string_view kClosingScreen[18] = {
    kLongRule,
    "  Trompelino. Ver. 1.0  Gr\xA0"
    "ficos y c\xA2"
    "digo 100% Ferro Nube   ",
    kLongRule,
    "  Los gr\xA0"
    "ficos, dibujados p\xA1xel a p\xA1xel, son de Ferro Nube. ",
    "  Tienes nuestros otros juegos en la p\xA0gina del grupo:      ",
    "                http://www.example.org/ferronube/           ",
    kShortRule,
    "  Para cualquier cosa, escr\xA1"
    "benos o m\xA0ndanos una carta:     ",
    "     Correo electr\xA2nico: ferronube@example.org              ",
    "     Ferro Nube, Apartado de Correos 4321                   ",
    "     28999 Villarejo del Ejemplo                            ",
    "     Espa\xA4"
    "a                                                 ",
    kShortRule,
    "  Visita tambi\x82n la web de nuestros amigos de El Club del   ",
    "  Ladrillo, http://www.example.org/clubladrillo/, donde     ",
    "  preparan \"Muros Imposibles\", una liga de niveles nuevos.  ",
    "",
    kLongRule,
};

constexpr std::string_view kMouseDriverError[3] = {
    " Error: Driver de rat\xA2n no instalado o no compatible ",
    "",
    "        Este programa necesita rat\xA2n. Perdone las molestias ",
};

}  // namespace

// The loop does not stop at a match, so if two zones shared a pixel the higher entry number would
// win.
uint8_t ClickedMenuEntry() {
  uint8_t chosen = kNoEntry;
  for (uint8_t entry = kPlayEntry; entry <= kGreetingsEntry; ++entry) {
    // Entries count from 1 and the table from 0: entry 3 is looked up at index 2.
    if (ClickedIn(StrictBox(kMenuEntryZones[entry - 1]))) chosen = entry;
  }
  return chosen;
}

ScreenCall MainMenu(int16_t lives, int16_t startLevel, int16_t speed) {
  // The reset also installs the event handler, without which the button flags would not follow the
  // clicks. On failure nothing has been allocated yet, so this path has nothing to release.
  if (!InitMouse()) {
    SetTextMode();
    ClearScreen();
    for (const std::string_view line : kMouseDriverError) WriteLine(line);
    return {Screen::None, lives, startLevel, speed, 0};
  }
  bool done = false;
  bool quit = false;
  uint8_t chosen = kNoEntry;
  ScreenBuffer* picture = nullptr;
  LoadImage("menus.dib", 0, picture);
  ShowImage(picture);
  LoadPalette("menus.pal", 0);
  FadeIn(60);
  ShowMouse();
  SetMouseLimits();
  while (!done) {
    PollMouse();
    // KeyPressed comes first so that ReadKey is called only with a key pending and the loop goes
    // on polling the mouse. A key other than ESC is read and dropped. A key left over from the
    // intro is taken here too.
    if (KeyPressed() && ReadKey() == kEsc) {
      done = true;
      quit = true;
    }
    // Tested even when ESC was read in the same pass; quit is checked first after the loop, so ESC
    // then wins over the click.
    if (const uint8_t entry = ClickedMenuEntry(); entry != kNoEntry) {
      done = true;
      chosen = entry;
    }
  }
  if (quit) {
    // Removes the handler and hides the pointer before the picture under it is wiped.
    ShutdownMouse();
    CloseCurtain();
    FreeImage(picture);
    SetTextMode();
    ClearScreen();
    for (const std::string_view line : kClosingScreen) WriteLine(line);
    return {Screen::None, lives, startLevel, speed, 0};
  }
  // The picture is released on this path and on the ESC path separately, since each one leaves the
  // function by its own return.
  FadeOut(60);
  FreeImage(picture);
  switch (chosen) {
    case kPlayEntry:
      return {Screen::PlayGame, lives, startLevel, speed, 0};
    case kInstructionsEntry:
      return {Screen::InfoScreens, lives, startLevel, speed, kInstructionsPages};
    case kConfigEntry:
      return {Screen::ConfigScreen, lives, startLevel, speed, 0};
    case kCreditsEntry:
      return {Screen::CreditsScreen, lives, startLevel, speed, 0};
    // Reached with kGreetingsEntry alone: without ESC the loop ends only once an entry is chosen,
    // and the other four have their own cases. As a default it also gives the function a return
    // value on each path.
    default:
      return {Screen::InfoScreens, lives, startLevel, speed, kGreetingsPages};
  }
}
