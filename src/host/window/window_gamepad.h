// The window's gamepads, through SDL's game controller support: every pad plugged in, before the
// window opened or while playing, plays at once. The left stick and the d-pad move the driver's
// pointer (pad_pointer.h), A and B are the left and right mouse buttons, X is Enter (the key to go
// on), Back is ESC, Start pauses and resumes, Y opens and closes the keyboard for the name
// (pad_keyboard.h), on which left and right choose and A types.
//
// For the tests, TROMPELINO_TEST_PAD names a file (a named pipe) whose lines play a virtual pad
// of SDL's: "plug", "unplug", "press BUTTON", "release BUTTON", "axis AXIS VALUE", with SDL's
// names of the buttons and axes (a, b, x, y, back, start, dpup, ..., leftx, lefty).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/shared/overlay.h"
#include "host/window/window_input.h"

namespace host {

class WindowGamepad {
 public:
  // Called once by the window host after SDL's video: starts SDL's game controllers. speed is
  // the pad's speed setting (kPadSpeedMin..kPadSpeedMax).
  WindowGamepad(WindowInput& input, double speed);
  ~WindowGamepad();
  WindowGamepad(const WindowGamepad&) = delete;
  WindowGamepad& operator=(const WindowGamepad&) = delete;

  // Called by the window host at each look at its input, before the events, also while paused
  // (when nothing moves): the pads' state is read and the stick moves the pointer by the time
  // since the last look.
  void Look(bool paused);
  // Called for each event: true when it was the pads' (delivered to the machine unless
  // paused); request is what the window is to do (Pause).
  bool Handle(const SDL_Event& event, bool paused, WindowRequest& request);
  // The box the window draws over the picture for the pads (their keyboard), when there is one.
  bool Keyboard(Overlay& overlay) const;
  // Whether the event, while the window keeps its closing text screen, is a pad's press.
  static bool AnyPress(const SDL_Event& event);

 private:
  struct Pads;
  std::unique_ptr<Pads> pads_;
};

}  // namespace host
