#include "host/libretro/libretro_pad.h"

#include <algorithm>
#include <cstdlib>

#include "pc/pc.h"

namespace host {
namespace {

// A stick at rest is never quite centred: this much of its travel counts as still.
constexpr int kDeadZone = 4096;
constexpr int kFullTilt = 32767;

// The axis as a tilt from -256 to 256 beyond the dead zone; the d-pad is full tilt.
int Tilt(int16_t axis, bool negative, bool positive) {
  if (negative != positive) return negative ? -256 : 256;
  const int magnitude = std::abs(static_cast<int>(axis));
  if (magnitude <= kDeadZone) return 0;
  const int beyond = std::min(magnitude, kFullTilt) - kDeadZone;
  const int tilt = beyond * 256 / (kFullTilt - kDeadZone);
  return axis < 0 ? -tilt : tilt;
}

// Position: the tilt as a place across the screen, the centre at rest.
int Place(int tilt, int size) {
  return std::clamp((size / 2) + tilt * (size / 2) / 256, 0, size - 1);
}

}  // namespace

PadStep PadResponse(const PadState& pad, const PadSettings& settings, PadMemory& memory) {
  PadStep step;
  if (settings.mode == PadMode::Velocity) {
    const bool digital = pad.left || pad.right || pad.up || pad.down;
    const double x = digital ? (pad.right ? 1 : 0) - (pad.left ? 1 : 0) : PadAxis(pad.stickX);
    const double y = digital ? (pad.down ? 1 : 0) - (pad.up ? 1 : 0) : PadAxis(pad.stickY);
    const PadPointerStep moved =
        PadPointerMove(memory.velocity, x, y, digital, pc::kRefreshUs / 1000.0, settings.speed);
    step.x = moved.dx;
    step.y = moved.dy;
    step.move = step.x != 0 || step.y != 0;
    return step;
  }
  const int tiltX = Tilt(pad.stickX, pad.left, pad.right);
  const int tiltY = Tilt(pad.stickY, pad.up, pad.down);
  // A pad at rest leaves the pointer to the mouse: only a change of place moves it.
  const int x = Place(tiltX, pc::kScreenWidth), y = Place(tiltY, pc::kScreenHeight);
  step.absolute = true;
  step.x = x;
  step.y = y;
  step.move = memory.lastX >= 0 && (x != memory.lastX || y != memory.lastY);
  memory.lastX = x;
  memory.lastY = y;
  return step;
}

}  // namespace host
