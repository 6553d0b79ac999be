#include "host/shared/pad_pointer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace host {
namespace {

// Out of this much of the stick's travel the pointer stands still: worn sticks rest off centre.
constexpr double kDeadZone = 0.2;
// Screen pixels a second with the stick at the rim, held long enough, at speed 1.
constexpr double kRimPixelsPerSecond = 420;
// Held at the rim, the speed grows from this share of it to the whole in kRampMs.
constexpr double kRampStart = 0.35;
constexpr double kRampMs = 600;
// A d-pad held this long after its one-pixel step moves on like the stick.
constexpr double kDigitalRepeatMs = 180;

// Slow near the centre, fast at the rim: a tenth linear, the rest cubic.
double Curve(double m) {
  return 0.1 * m + 0.9 * m * m * m;
}

int Whole(double& carry) {
  const double whole = std::trunc(carry);
  carry -= whole;
  return static_cast<int>(whole);
}

}  // namespace

bool ReadPadSpeed(std::string_view text, double& speed) {
  // Digits and one point only, then strtod: the page's C++ library reads no double with
  // from_chars. The program never sets a locale, so the point is the C locale's.
  const auto digits = std::count_if(
      text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (digits == 0 || text.size() - static_cast<size_t>(digits) > 1 ||
      (text.size() > static_cast<size_t>(digits) &&
       std::count(text.begin(), text.end(), '.') != 1)) {
    return false;
  }
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !(value >= kPadSpeedMin) || !(value <= kPadSpeedMax)) {
    return false;
  }
  speed = value;
  return true;
}

double PadAxis(int16_t raw) {
  return std::max(-1.0, raw / 32767.0);
}

PadPointerStep PadPointerMove(PadPointerState& state, double x, double y, bool digital,
                              double elapsedMs, double speed) {
  speed = std::clamp(speed, kPadSpeedMin, kPadSpeedMax);
  x = std::clamp(x, -1.0, 1.0);
  y = std::clamp(y, -1.0, 1.0);
  const double length = std::hypot(x, y);
  PadPointerStep step;
  if (digital) {
    if (x == 0 && y == 0) {
      state = {};
      return step;
    }
    if (!state.digitalHeld) {
      // The press itself: one pixel, so a tap places the paddle to the pixel.
      state = {.heldMs = 0, .digitalHeld = true};
      return {x > 0 ? 1 : x < 0 ? -1 : 0, y > 0 ? 1 : y < 0 ? -1 : 0};
    }
    state.heldMs += elapsedMs;
    if (state.heldMs < kDigitalRepeatMs) return step;
    x /= length;
    y /= length;
  } else {
    state.digitalHeld = false;
    if (length <= kDeadZone) {
      state = {};
      return step;
    }
    const double m = std::min(1.0, (length - kDeadZone) / (1 - kDeadZone));
    x *= Curve(m) / length;
    y *= Curve(m) / length;
    state.heldMs += elapsedMs;
  }
  const double ramp = std::min(1.0, kRampStart + (1 - kRampStart) * state.heldMs / kRampMs);
  const double pixels = kRimPixelsPerSecond * speed * ramp * elapsedMs / 1000;
  state.carryX += x * pixels;
  state.carryY += y * pixels;
  step.dx = Whole(state.carryX);
  step.dy = Whole(state.carryY);
  return step;
}

}  // namespace host
