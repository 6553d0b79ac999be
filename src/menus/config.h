// The configuration screen: lives, start level and speed set with the mouse. Nothing is stored;
// the values travel on to the main menu.
#pragma once

#include <cstdint>

#include "graphics/screenbuffer.h"
#include "screen_common/screen_call.h"

// Called by the screen chain when the menu's entry 3 is chosen. Works with the pointer, its
// limits and its handler as the menu left them; redraws on every pass but presents only on the
// first one and while the left-button flag is set. Returns the main menu with the values as the
// player left them, having released everything it loaded.
ScreenCall ConfigScreen(int16_t lives, int16_t startLevel, int16_t speed);

// The markers over the current lives and start level (none for a value outside the range) and
// the speed bar at (speed + 164, 64), drawn into target. Called by ConfigScreen once a pass.
void DrawConfigValues(int16_t lives, int16_t startLevel, int16_t speed, const Sprite* bar,
                      const Sprite* marker, ScreenBuffer* target);

// The click boxes applied in order (speed slider, lives 1 to 5, start level 1 to 6), each only
// with the left-button flag set and the pointer inside. Called by ConfigScreen once a pass,
// after drawing; may change the three values.
void ApplyConfigClicks(int16_t& lives, int16_t& startLevel, int16_t& speed);

// True when the left-button flag is set with the pointer on the exit button. Called by
// ConfigScreen at the end of each pass; changes nothing.
bool ClickedConfigExit();
