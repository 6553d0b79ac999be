/*
 * Turns SDL events into BIOS keystrokes, mouse driver calls and requests that the window acts on.
 * Handle first lets Request claim the window's own key bindings and redraw events; the rest goes
 * through Key, Text, MoveTo and SetButtons to the machine. Pointer traffic runs both ways: MoveTo
 * carries the system cursor to the driver, and FollowDriver warps the system cursor when the
 * driver's pointer has moved by itself. The two share cursorRawX_ and cursorRawY_, the last
 * position both sides agreed on. During a replay, player input is dropped while window requests
 * still work.
 */
#include "host/window/window_input.h"

#include <algorithm>

#include "host/shared/input_layer.h"
#include "host/shared/scancodes.h"
#include "host/window/window_view.h"
#include "pc/pc.h"

namespace host {
namespace {

// The keys that type no character the window would send as text, by the scan code of the
// BIOS key they are.
struct SdlKey {
  SDL_Keycode code;
  Scan scan;
};

constexpr SdlKey kSdlKeys[] = {
    {SDLK_ESCAPE, kScanEsc},     {SDLK_RETURN, kScanEnter},
    {SDLK_KP_ENTER, kScanEnter}, {SDLK_BACKSPACE, kScanBackspace},
    {SDLK_TAB, kScanTab},        {SDLK_UP, kScanUp},
    {SDLK_DOWN, kScanDown},      {SDLK_LEFT, kScanLeft},
    {SDLK_RIGHT, kScanRight},    {SDLK_HOME, kScanHome},
    {SDLK_END, kScanEnd},        {SDLK_PAGEUP, kScanPgUp},
    {SDLK_PAGEDOWN, kScanPgDn},  {SDLK_INSERT, kScanIns},
    {SDLK_DELETE, kScanDel},     {SDLK_F1, kScanF1},
    {SDLK_F2, kScanF2},          {SDLK_F3, kScanF3},
    {SDLK_F4, kScanF4},          {SDLK_F5, kScanF5},
    {SDLK_F6, kScanF6},          {SDLK_F7, kScanF7},
    {SDLK_F8, kScanF8},          {SDLK_F9, kScanF9},
    {SDLK_F10, kScanF10},
};

// Longer than any window manager takes to resize a window for full screen and back.
constexpr uint64_t kFrameChangeMs = 1000;

// SDL's mask has left at 1, middle at 2 and right at 4; the result has left at 1 and right at 2. A
// middle button yields 0, so pressing it changes nothing in SetButtons.
uint16_t ButtonBits(uint32_t sdlState) {
  return static_cast<uint16_t>(((sdlState & SDL_BUTTON_LMASK) != 0 ? 1 : 0) |
                               ((sdlState & SDL_BUTTON_RMASK) != 0 ? 2 : 0));
}

}  // namespace

WindowInput::WindowInput(SDL_Window* window, bool playerInput, const WindowView* view)
    : window_(window), playerInput_(playerInput), view_(view) {
  // Starting from the driver's own position keeps the first FollowDriver from warping the cursor
  // before the pointer has moved.
  const pc::DisplayView machine = pc::Display();
  cursorRawX_ = machine.pointerRawX;
  cursorRawY_ = machine.pointerY;
}

SDL_Rect WindowInput::Frame() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return FrameIn(w, h, view_ != nullptr ? view_->Choice() : ViewChoice{});
}

// Raw X counts two units per screen pixel, Y one. A cursor outside the frame is clamped to the
// nearest edge pixel.
void WindowInput::MoveTo(int windowX, int windowY) {
  const SDL_Rect frame = Frame();
  const int x =
      std::clamp((windowX - frame.x) * pc::kScreenWidth / frame.w, 0, pc::kScreenWidth - 1);
  const int y =
      std::clamp((windowY - frame.y) * pc::kScreenHeight / frame.h, 0, pc::kScreenHeight - 1);
  // Also absorbs the motion event that follows a warp by FollowDriver, which would otherwise go
  // back to the driver as a new move.
  if (2 * x == cursorRawX_ && y == cursorRawY_) return;
  cursorRawX_ = 2 * x;
  cursorRawY_ = y;
  MouseMove(cursorRawX_, cursorRawY_);
}

void WindowInput::SetButtons(uint16_t now) {
  buttons_ = now;
  // Mouse and pad are merged, and only a changed union is sent: with left held on both, releasing
  // one leaves 1 and no event.
  const auto both = static_cast<uint16_t>(buttons_ | padButtons_);
  if (both == delivered_) return;
  delivered_ = both;
  MouseButtons(both);
}

// Moves from the driver's position and leaves cursorRawX_ and cursorRawY_ alone, so the next
// FollowDriver sees the difference and brings the system cursor along.
void WindowInput::MovePointerBy(int dx, int dy) {
  if (!playerInput_) return;
  const pc::DisplayView d = pc::Display();
  MouseMove(d.pointerRawX + 2 * dx, d.pointerY + dy);
}

void WindowInput::SetPadButtons(uint16_t buttons) {
  if (!playerInput_) return;
  padButtons_ = buttons;
  SetButtons(buttons_);
}

void WindowInput::PadKeystroke(pc::Keystroke stroke) const {
  Push(stroke.character, stroke.scan);
}

void WindowInput::FollowDriver() {
  if (!playerInput_) return;
  const pc::DisplayView d = pc::Display();
  if (d.pointerRawX == cursorRawX_ && d.pointerY == cursorRawY_) return;
  // Recorded before the focus test, so a move made while the mouse is elsewhere causes no late
  // warp.
  cursorRawX_ = d.pointerRawX;
  cursorRawY_ = d.pointerY;
  warpDue_ = false;
  if (SDL_GetMouseFocus() != window_) return;
  const SDL_Rect frame = Frame();
  // The first window pixel that maps back to the driver's screen pixel.
  const int x = frame.x + (d.pointerX * frame.w + pc::kScreenWidth - 1) / pc::kScreenWidth;
  // Rounding up is what makes MoveTo return the same pixel. For X, with a screen 320 wide and a
  // frame 500 wide at 0, pixel 33 gives 52, which maps back to 33; rounding down would give 51,
  // which maps to 32.
  const int y = frame.y + (d.pointerY * frame.h + pc::kScreenHeight - 1) / pc::kScreenHeight;
  SDL_WarpMouseInWindow(window_, x, y);
}

void WindowInput::TakeCursor() {
  if (!playerInput_ || SDL_GetMouseFocus() != window_) return;
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  MoveTo(x, y);
}

// Holds mouse motion off until the size event resets sizeDueUntil_ or the time runs out, as
// positions may not fit the frame while it changes.
void WindowInput::FrameChanging() {
  sizeDueUntil_ = SDL_GetTicks64() + kFrameChangeMs;
}

WindowRequest WindowInput::Key(const SDL_KeyboardEvent& key) {
  const SDL_Keycode code = key.keysym.sym;
  const uint16_t mod = key.keysym.mod;
  // KMOD_MODE marks AltGr, whose characters must still arrive as text.
  const bool alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  // Kept for the text event that may follow this key: without it, Alt+A could give both its scan
  // code keystroke and a typed letter.
  textFromAlt_ = alt;
  if (alt && !ctrl && code >= SDLK_a && code <= SDLK_z) {
    Push(0, ScanCodeOfCharacter(static_cast<char>(code)));
    return WindowRequest::None;
  }
  for (const SdlKey& k : kSdlKeys) {
    if (k.code == code) {
      const pc::Keystroke stroke = NamedKeystrokeOf(k.scan);
      Push(stroke.character, stroke.scan);
      break;
    }
  }
  return WindowRequest::None;
}

// Splits the text into UTF-8 characters by taking in continuation bytes (10xxxxxx): C3 B1 is
// passed on as one piece of two bytes. Characters without a keystroke are skipped.
void WindowInput::Text(std::string_view utf8) const {
  if (textFromAlt_) return;
  size_t start = 0;
  while (start < utf8.size()) {
    size_t end = start + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    if (pc::Keystroke stroke; TypedKeystroke(utf8.substr(start, end - start), stroke)) {
      Push(stroke.character, stroke.scan);
    }
    start = end;
  }
}

void WindowInput::Push(uint8_t character, uint8_t scan) const {
  if (playerInput_) Keystroke(character, scan);
}

WindowRequest WindowInput::Request(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return WindowRequest::Quit;
    case SDL_KEYDOWN: {
      const SDL_Keycode code = event.key.keysym.sym;
      const uint16_t mod = event.key.keysym.mod;
      const bool alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
      // By default F11 and F12 are among them: they never reached the game (its keyboard stops
      // at F10), and a laptop that lacks a Pause key has them.
      constexpr WindowRequest kRequests[kWindowActions] = {
          WindowRequest::Pause,      WindowRequest::Help,         WindowRequest::ToggleFullScreen,
          WindowRequest::Screenshot, WindowRequest::ToggleAspect, WindowRequest::NextScaling};
      WindowRequest request = WindowRequest::None;
      // The first matching action in the order of kRequests wins, so that order must agree with
      // the indexes of keys_. Only the modifiers a binding names are required: one for Ctrl+F5
      // also matches Ctrl+Shift+F5, but not F5 alone.
      for (size_t a = 0; a < kWindowActions && request == WindowRequest::None; ++a) {
        for (const WindowKey& key : keys_[a]) {
          const bool held = ((key.mod & KMOD_CTRL) == 0 || (mod & KMOD_CTRL) != 0) &&
                            ((key.mod & KMOD_ALT) == 0 || alt) &&
                            ((key.mod & KMOD_SHIFT) == 0 || (mod & KMOD_SHIFT) != 0);
          if (key.code == code && held) request = kRequests[a];
        }
      }
      if (request == WindowRequest::None) return WindowRequest::None;
      // Kept makes Handle swallow the auto-repeat, so a held key acts once and its repeats don't
      // reach the game.
      return event.key.repeat != 0 ? WindowRequest::Kept : request;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // The frame moved under the cursor: put the cursor back on the pointer.
        cursorRawX_ = -1;
        sizeDueUntil_ = 0;
        warpDue_ = true;
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        return WindowRequest::RedrawWhole;
      }
      return WindowRequest::None;
    default:
      return WindowRequest::None;
  }
}

WindowRequest WindowInput::Handle(const SDL_Event& event) {
  if (const WindowRequest request = Request(event); request != WindowRequest::None) {
    return request == WindowRequest::Kept ? WindowRequest::None : request;
  }
  const bool mouse = event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
                     event.type == SDL_MOUSEBUTTONUP;
  if (mouse && !playerInput_) return WindowRequest::None;
  switch (event.type) {
    case SDL_KEYDOWN:
      return Key(event.key);
    case SDL_TEXTINPUT:
      Text(event.text.text);
      return WindowRequest::None;
    case SDL_MOUSEMOTION:
      if (!warpDue_ && SDL_GetTicks64() >= sizeDueUntil_) MoveTo(event.motion.x, event.motion.y);
      SetButtons(ButtonBits(event.motion.state));
      return WindowRequest::None;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The position goes first, so that the driver gets the click where it was made.
      MoveTo(event.button.x, event.button.y);
      const uint16_t bit = ButtonBits(SDL_BUTTON(event.button.button));
      SetButtons(event.button.state == SDL_PRESSED ? buttons_ | bit : buttons_ & ~bit);
      return WindowRequest::None;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return WindowRequest::FocusLost;
      return WindowRequest::None;
    default:
      return WindowRequest::None;
  }
}

}  // namespace host
