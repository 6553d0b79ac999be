// The buttons, sunk panels and title lettering that the screens share, so that every screen
// draws its clickable zones the same way.
#pragma once

#include <string_view>

#include "canvas.h"
#include "lettering.h"
#include "palette.h"
#include "screen_common/click_zones.h"

namespace assets {

// The pixels of one of the screens' clickable zones.
constexpr Box ZoneBox(const ScreenRect& zone) {
  return {zone.left, zone.top, zone.right, zone.bottom};
}

struct ButtonLook {
  Ramp face;       // the button's body
  Ramp lettering;  // the label's colours
  uint8_t border;  // the dark line around the button
  uint8_t shadow;  // the label's shadow
};

// A raised, bevelled button filling b exactly (its border is b's outermost ring), with the label
// centred and squeezed to fit. Called by the menu, configuration, credits and information makers.
void DrawButton(Canvas& c, const Typefaces& type, Box b, std::string_view label,
                const ButtonLook& look);
// A sunk panel filling b: a dark well with a bevel lit from below, for readouts and tracks.
void DrawWell(Canvas& c, Box b, const Ramp& bevel, const Ramp& inside, float top, float bottom);

// A plate of brushed metal filling b, shade lo at the top to hi at the bottom.
void DrawPlate(Canvas& c, Box b, const Ramp& metal, float lo, float hi);
// The look of the buttons of the screens that use "Trompe.pal".
ButtonLook TrompeButton();
// Title lettering in "Trompe.pal": gold, ringed, with an extruded side. cap is the capital
// height; the text is centred in b and squeezed to its width.
void DrawTrompeTitle(Canvas& c, const Typefaces& type, Box b, std::string_view text, float cap,
                     int depth);
// Small lettering cut into a metal plate, centred in b.
void DrawEngraving(Canvas& c, const Typefaces& type, Box b, std::string_view text, float cap);
// Small label lettering in "Trompe.pal" with its left edge at x and capitals from row y.
void DrawTrompeLabel(Canvas& c, const Typefaces& type, int x, int y, std::string_view text,
                     float cap, const Ramp& face, int max_width = 0);

}  // namespace assets
