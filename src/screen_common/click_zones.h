// Where the screens take their clicks: every clickable zone of "menus.dib", "config.dib",
// "fondo.dib" and "creditos.dib", written once as inclusive pixel rectangles. The screens count
// a click strictly between the bounds one pixel outside each; the assets program draws the
// button or box that fills each; the tests hold both to this table.
#pragma once

#include <cstdint>

struct ScreenRect {
  uint16_t left, top, right, bottom;  // inclusive
};

// The main menu's entries 1 to 5, bands from JUGAR down to SALUDOS.
constexpr ScreenRect kMenuEntryZones[5] = {
    {129, 87, 190, 99},    // 1: the game
    {82, 107, 236, 120},   // 2: the instructions
    {98, 127, 220, 140},   // 3: the configuration
    {111, 147, 206, 160},  // 4: the credits
    {118, 167, 201, 181},  // 5: the greetings
};

// The configuration: the speed slider, the numbers of lives 1 to 5 and of start level 1 to 6
// (each one pixel right of and below the corner of the marker that frames it when chosen), and
// the exit button.
constexpr ScreenRect kSpeedSliderZone = {165, 64, 281, 76};
constexpr ScreenRect kLivesZones[5] = {
    {139, 86, 151, 103}, {158, 86, 171, 103}, {178, 86, 196, 103},
    {199, 86, 212, 103}, {219, 86, 230, 103},
};
constexpr ScreenRect kStartLevelZones[6] = {
    {152, 115, 164, 132}, {171, 115, 185, 132}, {192, 115, 204, 132},
    {211, 115, 225, 132}, {231, 115, 243, 132}, {251, 115, 262, 132},
};
constexpr ScreenRect kConfigExitZone = {18, 171, 87, 188};

// The information pages' back button (bottom left) and continue button (bottom right).
constexpr ScreenRect kInfoBackZone = {18, 171, 87, 187};
constexpr ScreenRect kInfoContinueZone = {228, 171, 298, 191};

// The credits' one button, at the bottom in the middle.
constexpr ScreenRect kCreditsBackZone = {126, 164, 194, 181};
