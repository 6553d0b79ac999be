// The keyboard a gamepad types with, for the name in the high-score table: a row of the
// characters a name is made of and the Enter that ends it, one of them chosen, drawn by the host
// over the picture ("... X Y [Z] 0 1 ...", the chosen key marked), never into video memory. Left
// and right choose, one press types the chosen key. Pure: the host keeps the state, shared by the
// window and the web page.
#pragma once

#include <string>

#include "host/shared/overlay.h"
#include "pc/pc.h"

namespace host {

struct PadKeyboard {
  bool open = false;
  int chosen = 0;
};

// Called by a host when the player moves the choice: by steps keys, to the left when negative;
// the row wraps round.
void PadKeyboardStep(PadKeyboard& keyboard, int steps);
// The keystroke of the chosen key.
pc::Keystroke PadKeyboardKey(const PadKeyboard& keyboard);
// The label the host draws while the keyboard is open (CP437, the chosen key in brackets, its
// neighbours on each side); empty while it is closed.
std::string PadKeyboardLabel(const PadKeyboard& keyboard);
// The same as a box the window draws near the bottom of the picture, the chosen key marked.
Overlay PadKeyboardOverlay(const PadKeyboard& keyboard);

}  // namespace host
