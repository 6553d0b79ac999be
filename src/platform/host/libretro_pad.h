// How a gamepad moves the mouse pointer: the stick or the d-pad either drives it at a speed
// (velocity) or puts it at a place across the screen (position), one step a refresh. Pure, so
// that any host with a pad can share it.
#pragma once

#include <cstdint>

namespace host {

enum class PadMode { Velocity, Position };

struct PadSettings {
  PadMode mode = PadMode::Velocity;
  int speed = 4;  // screen pixels a refresh at full tilt (velocity)
};

// One refresh of the pad: the left stick's axes as the frontend gives them (-32768..32767,
// right and down positive) and the d-pad, which wins over the stick while held.
struct PadState {
  int16_t stickX = 0, stickY = 0;
  bool left = false, right = false, up = false, down = false;
};

// What the pad carries from one refresh to the next: the part of a pixel not yet moved (in
// 1/256 of a screen pixel) and the place it last asked for.
struct PadMemory {
  int32_t restX = 0, restY = 0;
  int lastX = -1, lastY = -1;
};

struct PadStep {
  bool move = false;      // the pointer is to move this refresh
  bool absolute = false;  // to (x, y) in screen pixels; else by (x, y) screen pixels
  int x = 0, y = 0;
};

// Called once a refresh by the host that reads the pad.
PadStep PadResponse(const PadState& pad, const PadSettings& settings, PadMemory& memory);

}  // namespace host
