// How a gamepad's stick or d-pad moves the mouse pointer, written once for every host that reads
// a pad (the window, the web page, the libretro core): a dead zone round the centre, a slow
// response near it for placing the paddle to the pixel, full speed at the rim that grows while
// the stick is held there, so the paddle crosses the screen in about a second, and a d-pad whose
// press moves one pixel and whose hold moves like the stick. Pure: the host keeps the state.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// The pad's speed setting: 1 is the default, the range a player may choose.
constexpr double kPadSpeedDefault = 1.0;
constexpr double kPadSpeedMin = 0.25;
constexpr double kPadSpeedMax = 4.0;

// A speed setting as written ("1", "0.5", "2.25"), kPadSpeedMin..kPadSpeedMax: the window's
// --pad-speed and its settings file. False for anything else.
bool ReadPadSpeed(std::string_view text, double& speed);

// One axis of a stick as the host reads it (SDL and the libretro pad give -32768..32767), as -1..1.
double PadAxis(int16_t raw);

// What the pointer carries from one call to the next: the fractions of pixels not moved yet and
// how long the stick or d-pad has been held out of the centre.
struct PadPointerState {
  double carryX = 0, carryY = 0;
  double heldMs = 0;
  bool digitalHeld = false;
};

// The whole screen pixels the pointer moves (x to the right, y down).
struct PadPointerStep {
  int dx = 0, dy = 0;
};

// Called by a host at each of its looks at the pad, elapsedMs after the previous one: the stick
// (each axis -1..1, y down) or the d-pad (each axis -1, 0 or 1, digital true) as it is now, and
// the player's speed (kPadSpeedMin..kPadSpeedMax). Returns how far the pointer moves now; the host
// moves the driver's pointer by that from where the driver has it, so the driver clamps as it does
// for the mouse.
PadPointerStep PadPointerMove(PadPointerState& state, double x, double y, bool digital,
                              double elapsedMs, double speed);

}  // namespace host
