// The window's input: SDL events become BIOS keystrokes and mouse driver events, and the system
// cursor follows the driver's pointer. What belongs to the window itself (closing, redrawing,
// full screen, screenshots) is handed back to the window host as a request.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "host/window/window_settings.h"
#include "pc/pc.h"

namespace host {

class WindowView;

enum class WindowRequest {
  None,
  Quit,
  RedrawWhole,
  ToggleFullScreen,
  Screenshot,
  Pause,         // the Pause key or F12
  Help,          // Ctrl+F1: the window's own keys listed
  ToggleAspect,  // Ctrl+F7
  NextScaling,   // Ctrl+F8
  FocusLost,     // the window no longer takes the keyboard
  Kept,          // one of the window's own keys held down: nothing to do, nothing for the game
};

class WindowInput {
 public:
  // Called once by the window host with its window, the system cursor standing on the driver's
  // pointer. Without playerInput (a replay) the player's keys and mouse reach nothing; the
  // window's own keys still work.
  // The frame is where the view's choice puts it (the default choice without a view).
  WindowInput(SDL_Window* window, bool playerInput, const WindowView* view = nullptr);

  // Called by the window host for each event at an idle point: pushes the keystrokes and mouse
  // events it means into the machine, or returns what the host is to do.
  WindowRequest Handle(const SDL_Event& event);
  // The same for a host that takes no input now (paused, the program ended): what the event asks
  // of the window itself, delivering nothing to the machine.
  WindowRequest Request(const SDL_Event& event);
  // The keys of the window's own actions (the defaults until then).
  void UseKeys(const WindowKeys& keys) { keys_ = keys; }
  // Called after the events of an idle point: when the driver moved or clamped its pointer
  // (reset, ranges), the system cursor is warped to it.
  void FollowDriver();
  // Called by the window host when a pause ends: the pointer goes where the system cursor is
  // now, for it was free to move while the game stood still.
  void TakeCursor();
  // Called by the window host when it toggles full screen: until the window has its new size,
  // the cursor's movements relative to the old frame are no movements of the pointer, and then
  // the cursor is put back on the pointer.
  void FrameChanging();

  // The pads' share (window_gamepad.h): the pointer moved by screen pixels from where the driver
  // has it (the driver clamps it, the cursor follows), the pads' buttons held beside the
  // mouse's, a keystroke.
  void MovePointerBy(int dx, int dy);
  void SetPadButtons(uint16_t buttons);
  void PadKeystroke(pc::Keystroke stroke) const;

 private:
  SDL_Rect Frame() const;
  void MoveTo(int windowX, int windowY);
  void SetButtons(uint16_t now);
  WindowRequest Key(const SDL_KeyboardEvent& key);
  void Text(std::string_view utf8) const;
  void Push(uint8_t character, uint8_t scan) const;

  SDL_Window* window_;
  bool playerInput_;
  const WindowView* view_;
  WindowKeys keys_ = DefaultWindowKeys();
  // Where the system cursor stands, as a raw driver position; when the driver's differs, the
  // cursor is warped to it.
  int cursorRawX_ = 0;
  int cursorRawY_ = 0;
  uint16_t buttons_ = 0;     // the mouse's
  uint16_t padButtons_ = 0;  // the pads'
  uint16_t delivered_ = 0;   // what the driver has of both
  // SDL sends the letter of Alt+letter as text too; it is no character then.
  bool textFromAlt_ = false;
  // The cursor's movements are not the pointer's while the frame changes under it: until the
  // window has its new size after a full-screen toggle (SDL ticks, at most), and from a new size
  // until the cursor is back on the pointer.
  uint64_t sizeDueUntil_ = 0;
  bool warpDue_ = false;
};

}  // namespace host
