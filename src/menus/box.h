// The click boxes and hot zones of the menu screens. A box is given by the bounds just outside
// it: a click counts only strictly between them, on both sides, in unsigned comparisons.
#pragma once

#include <cstdint>

#include "screen_common/click_zones.h"

struct Box {
  uint16_t left, right, top, bottom;  // inside: left < x < right and top < y < bottom
};

// The box whose inside is exactly the zone.
constexpr Box StrictBox(const ScreenRect& zone) {
  return {static_cast<uint16_t>(zone.left - 1), static_cast<uint16_t>(zone.right + 1),
          static_cast<uint16_t>(zone.top - 1), static_cast<uint16_t>(zone.bottom + 1)};
}

// True when the left-button flag of MouseState is set and its screen x and y, as PollMouse last
// read them, lie inside the box. Called by the menu screens' loops; changes nothing.
bool ClickedIn(const Box& box);
