// The page's input: the page's script hands over keys (by KeyboardEvent.code and the character
// they type) and the pointer's place on the picture at any time, also while the program sleeps;
// the web host delivers them as BIOS keystrokes and mouse driver events at an idle point.
#pragma once

namespace host {

// Called by the web host: whether input waits, and delivering it through the input calls (also
// to the page's record of what went in when). Input that came while the page was paused is
// dropped with DropPageInput.
bool PageInputWaits();
void DeliverPageInput();
void DropPageInput();
// Whether the page is paused (the Pause key, the tab hidden or the page left).
bool PagePaused();
// Whether the driver's pointer is drawn into the page's picture when the driver shows it: not
// after a tap, where it would only hide what the finger touched, until the pointer is steered.
bool PagePointerDrawn();

}  // namespace host
