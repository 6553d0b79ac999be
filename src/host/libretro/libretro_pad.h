// How the core's gamepad moves the mouse pointer, one step a refresh: the stick or the d-pad
// either drives it at a speed (velocity, the response every host shares, pad_pointer.h) or puts
// it at a place across the screen (position, as a paddle controller's knob does). Pure.
#pragma once

#include <cstdint>

#include "host/shared/pad_pointer.h"

namespace host {

enum class PadMode { Velocity, Position };

struct PadSettings {
  PadMode mode = PadMode::Velocity;
  double speed = kPadSpeedDefault;  // velocity: the shared response's speed setting
};

// One refresh of the pad: the left stick's axes as the frontend gives them (-32768..32767,
// right and down positive) and the d-pad, which wins over the stick while held.
struct PadState {
  int16_t stickX = 0, stickY = 0;
  bool left = false, right = false, up = false, down = false;
};

// What the pad carries from one refresh to the next: the shared response's state and the place
// it last asked for.
struct PadMemory {
  PadPointerState velocity;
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
