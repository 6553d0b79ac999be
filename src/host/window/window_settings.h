// The window's own settings, kept between runs in the player's config folder (window.conf in
// $XDG_CONFIG_HOME/trompelino): its size and place, full screen, the scaling and aspect, the
// keys of the window's own actions and the speed of a gamepad's stick. The game's own settings stay
// the game's: none of them is here. The file is text, one "name = value" a line, "#" a comment;
// what a newer or a mistaken file holds that is not understood is said and left out, never fatal.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/window/window_view.h"

namespace host {

// The window's own actions, each on the keys the player chose for it.
enum class WindowAction : uint8_t { Pause, Help, FullScreen, Screenshot, Aspect, Scaling };
constexpr size_t kWindowActions = 6;

struct WindowKey {
  SDL_Keycode code = SDLK_UNKNOWN;
  uint16_t mod = KMOD_NONE;  // KMOD_CTRL, KMOD_ALT, KMOD_SHIFT: held, any side; others free
  bool operator==(const WindowKey&) const = default;
};
using WindowKeys = std::array<std::vector<WindowKey>, kWindowActions>;

// F12 or Pause, Ctrl+F1, Alt+Enter or F11, Ctrl+F5, Ctrl+F7, Ctrl+F8.
WindowKeys DefaultWindowKeys();
// "Ctrl+F5", "Alt+Return": SDL's key names after the modifiers.
std::string WindowKeyName(const WindowKey& key);
bool ReadWindowKey(std::string_view text, WindowKey& key);

struct WindowSettings {
  int width = 0, height = 0;  // 0: none kept
  bool placed = false;        // x, y kept: the window's place on the desktop
  int x = 0, y = 0;
  bool fullScreen = false;
  ViewChoice look;
  WindowKeys keys = DefaultWindowKeys();
  double padSpeed = 1.0;  // how fast a gamepad moves the pointer (pad_pointer.h)
  bool operator==(const WindowSettings&) const = default;
};

// The file's place: ConfigFolder()/window.conf; empty without a home.
std::string WindowSettingsPath();
// Settings from the file's text over those given; each line not understood goes to problems.
void ReadWindowSettings(std::string_view text, WindowSettings& settings,
                        std::vector<std::string>& problems);
std::string WindowSettingsText(const WindowSettings& settings);

// Called by trompelino's main at start: the file read, when there is one; its problems said on
// standard error.
WindowSettings LoadWindowSettings();
// Called by the window host when a setting changed: the file written whole (its folder made).
// False, with the reason on standard error, when it cannot be.
bool SaveWindowSettings(const WindowSettings& settings);

}  // namespace host
