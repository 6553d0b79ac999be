/*
 * Turns what the frontend reports into keystrokes, pointer movement and mouse buttons for the
 * machine. Key queues keystrokes as they come; Read empties that queue once a frame, polls the
 * devices and merges them into one FrameInput, which Deliver then passes on. Edges such as a newly
 * pressed button come from comparing with carry_, which Read rewrites near its end, so each frame
 * should be read exactly once. The mutex covers only the key queue, so Read, Deliver and Reset
 * must not overlap one another.
 */
#include "host/libretro/libretro_input.h"

#include <algorithm>
#include <string>

#include "host/shared/cp437.h"
#include "host/shared/input_layer.h"
#include "host/shared/scancodes.h"

namespace host {
namespace {

struct FrontendKey {
  unsigned keycode;
  Scan scan;
};

// Searched before any character is looked at, so these keys work whatever the modifiers are, and
// Enter, whose character is below 32, is not turned away.
constexpr FrontendKey kNamedKeys[] = {
    {RETROK_ESCAPE, kScanEsc},     {RETROK_RETURN, kScanEnter},
    {RETROK_KP_ENTER, kScanEnter}, {RETROK_BACKSPACE, kScanBackspace},
    {RETROK_TAB, kScanTab},        {RETROK_SPACE, kScanSpace},
    {RETROK_UP, kScanUp},          {RETROK_DOWN, kScanDown},
    {RETROK_LEFT, kScanLeft},      {RETROK_RIGHT, kScanRight},
    {RETROK_HOME, kScanHome},      {RETROK_END, kScanEnd},
    {RETROK_PAGEUP, kScanPgUp},    {RETROK_PAGEDOWN, kScanPgDn},
    {RETROK_INSERT, kScanIns},     {RETROK_DELETE, kScanDel},
    {RETROK_F1, kScanF1},          {RETROK_F2, kScanF2},
    {RETROK_F3, kScanF3},          {RETROK_F4, kScanF4},
    {RETROK_F5, kScanF5},          {RETROK_F6, kScanF6},
    {RETROK_F7, kScanF7},          {RETROK_F8, kScanF8},
    {RETROK_F9, kScanF9},          {RETROK_F10, kScanF10},
};

// A point of the frontend's pointer (-32767..32767 across the picture) as a screen pixel.
int PointerPixel(int16_t at, int size) {
  // With size 320, at = 0 gives 32768 * 320 / 65536 = 160, and at = 32767 gives 319, the last
  // pixel.
  return std::clamp((at + 32768) * size / 65536, 0, size - 1);
}

bool Held(retro_input_state_t state, unsigned device, unsigned index, unsigned id) {
  return state(0, device, index, id) != 0;
}

// Whole steps of a motion of n times quarters / 4, what is left kept in rest (in quarters) so
// that a slow mouse moved slowly still moves; rounded toward zero both ways.
int Scaled(int n, int quarters, int& rest) {
  // At quarters = 1 and n = 1 each call, three calls return 0 and leave rest at 1, 2, 3; the
  // fourth has total 4, returns 1 and leaves 0. Each axis needs a rest of its own.
  const int total = n * quarters + rest;
  rest = total % 4;
  return total / 4;
}

}  // namespace

bool KeystrokeOfKey(unsigned keycode, uint32_t character, uint16_t modifiers, pc::Keystroke& out) {
  for (const FrontendKey& k : kNamedKeys) {
    if (k.keycode == keycode) {
      out = NamedKeystrokeOf(k.scan);
      return true;
    }
  }
  const bool alt = (modifiers & RETROKMOD_ALT) != 0;
  // Alt with a letter has no character, only a scan code. The keycodes of a to z equal their ASCII
  // values, which makes the cast valid. Ctrl+Alt is left out here and ends at the next test, which
  // refuses whatever else is typed with Alt.
  if (alt && (modifiers & RETROKMOD_CTRL) == 0 && keycode >= RETROK_a && keycode <= RETROK_z) {
    out = {0, ScanCodeOfCharacter(static_cast<char>(keycode))};
    return true;
  }
  if (alt || character < 32 || character == 127) return false;
  std::string typed;
  AppendUtf8(typed, static_cast<char32_t>(character));
  return TypedKeystroke(typed, out);
}

void CoreInput::Key(bool down, unsigned keycode, uint32_t character, uint16_t modifiers) {
  pc::Keystroke stroke{};
  // Releases queue nothing, and the translation is done before the lock is taken, so Read waits
  // only for the push.
  if (!down || !KeystrokeOfKey(keycode, character, modifiers, stroke)) return;
  const std::lock_guard lock(mutex_);
  keys_.push_back(stroke);
}

FrameInput CoreInput::Read(retro_input_state_t state, const InputSettings& settings) {
  FrameInput in;
  {
    const std::lock_guard lock(mutex_);
    // Swapping with the new, empty vector takes the waiting keys and clears the queue in one step,
    // so no keystroke is lost or read twice.
    in.keys.swap(keys_);
  }
  uint16_t buttons = 0;
  if (Held(state, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT)) buttons |= pc::kLeftButton;
  if (Held(state, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_RIGHT)) buttons |= pc::kRightButton;
  uint32_t gun = 0;
  if (settings.pointer == PointerInput::Mouse) {
    // On the driver's scale, two steps a screen pixel: a half-speed mouse moves by halves.
    const int dx = Scaled(2 * state(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X),
                          settings.mouseQuarters, carry_.mouseRestX);
    const int dy = Scaled(state(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_Y),
                          settings.mouseQuarters, carry_.mouseRestY);
    if (dx != 0 || dy != 0) {
      in.move = true;
      in.x = dx;
      in.y = dy;
    }
  } else if (settings.pointer == PointerInput::LightGun) {
    for (const unsigned id :
         {0u + RETRO_DEVICE_ID_LIGHTGUN_TRIGGER, 0u + RETRO_DEVICE_ID_LIGHTGUN_AUX_A,
          0u + RETRO_DEVICE_ID_LIGHTGUN_START, 0u + RETRO_DEVICE_ID_LIGHTGUN_SELECT}) {
      if (Held(state, RETRO_DEVICE_LIGHTGUN, 0, id)) gun |= 1u << id;
    }
    // Aiming away only leaves out the movement; the trigger and the other gun buttons still count.
    if (!Held(state, RETRO_DEVICE_LIGHTGUN, 0, RETRO_DEVICE_ID_LIGHTGUN_IS_OFFSCREEN)) {
      // Aimed at the picture: the pointer is where it aims (and stays when it aims away).
      in.move = true;
      in.absolute = true;
      in.x = PointerPixel(state(0, RETRO_DEVICE_LIGHTGUN, 0, RETRO_DEVICE_ID_LIGHTGUN_SCREEN_X),
                          pc::kScreenWidth);
      in.y = PointerPixel(state(0, RETRO_DEVICE_LIGHTGUN, 0, RETRO_DEVICE_ID_LIGHTGUN_SCREEN_Y),
                          pc::kScreenHeight);
    }
    if ((gun & 1u << RETRO_DEVICE_ID_LIGHTGUN_TRIGGER) != 0) buttons |= pc::kLeftButton;
    if ((gun & 1u << RETRO_DEVICE_ID_LIGHTGUN_AUX_A) != 0) buttons |= pc::kRightButton;
  } else if (Held(state, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_PRESSED)) {
    // A touch is the left button, where it touches.
    buttons |= pc::kLeftButton;
    in.move = true;
    in.absolute = true;
    in.x = PointerPixel(state(0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_X),
                        pc::kScreenWidth);
    in.y = PointerPixel(state(0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_Y),
                        pc::kScreenHeight);
  }

  uint16_t pad = 0;
  if (settings.padMask) {
    pad = static_cast<uint16_t>(state(0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_MASK));
  } else {
    for (unsigned id = 0; id <= RETRO_DEVICE_ID_JOYPAD_R3; ++id) {
      if (Held(state, RETRO_DEVICE_JOYPAD, 0, id)) pad = static_cast<uint16_t>(pad | 1u << id);
    }
  }
  const auto bit = [&](unsigned id) { return (pad & 1u << id) != 0; };
  // True only in the frame a button goes down, so holding Start types one Esc instead of one a
  // frame.
  const auto pressed = [&](unsigned id) { return bit(id) && (carry_.padButtons & 1u << id) == 0; };
  PadState stick;
  stick.stickX = static_cast<int16_t>(
      state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X));
  stick.stickY = static_cast<int16_t>(
      state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y));
  stick.left = bit(RETRO_DEVICE_ID_JOYPAD_LEFT);
  stick.right = bit(RETRO_DEVICE_ID_JOYPAD_RIGHT);
  stick.up = bit(RETRO_DEVICE_ID_JOYPAD_UP);
  stick.down = bit(RETRO_DEVICE_ID_JOYPAD_DOWN);
  if (const PadStep step = PadResponse(stick, settings.pad, carry_.pad); step.move) {
    // A step at a speed is in screen pixels, the mouse's on the driver's scale.
    const int x = step.absolute ? step.x : 2 * step.x;
    // Only two relative motions can be added: a mouse dx of 3 and a pad step of 2 pixels give 3 +
    // 4 = 7. An absolute step replaces what was there, and a relative step replaces an absolute
    // place, since a distance and a position cannot be summed.
    if (step.absolute || !in.move || in.absolute) {
      in.move = true;
      in.absolute = step.absolute;
      in.x = x;
      in.y = step.y;
    } else {
      in.x += x;
      in.y += step.y;
    }
  }
  if (bit(RETRO_DEVICE_ID_JOYPAD_B) || bit(RETRO_DEVICE_ID_JOYPAD_Y)) buttons |= pc::kLeftButton;
  if (bit(RETRO_DEVICE_ID_JOYPAD_A) || bit(RETRO_DEVICE_ID_JOYPAD_X)) buttons |= pc::kRightButton;
  const auto gunPressed = [&](unsigned id) {
    return (gun & 1u << id) != 0 && (carry_.gunButtons & 1u << id) == 0;
  };
  if (pressed(RETRO_DEVICE_ID_JOYPAD_START) || gunPressed(RETRO_DEVICE_ID_LIGHTGUN_START)) {
    in.keys.push_back(NamedKeystrokeOf(kScanEsc));
  }
  if (pressed(RETRO_DEVICE_ID_JOYPAD_SELECT) || gunPressed(RETRO_DEVICE_ID_LIGHTGUN_SELECT)) {
    in.keys.push_back(NamedKeystrokeOf(kScanEnter));
  }
  // Saved only after the tests for new presses above, which compare with the last frame's values.
  carry_.padButtons = pad;
  carry_.gunButtons = gun;

  in.buttons = buttons;
  // Going from left to left and right held counts as a press; a button held on or released does
  // not.
  in.pressed = !in.keys.empty() || (buttons & ~carry_.read) != 0;
  carry_.read = buttons;
  return in;
}

// The movement goes before the buttons, so that a click lands where the pointer has just been put.
void CoreInput::Deliver(const FrameInput& in) {
  for (const pc::Keystroke k : in.keys) Keystroke(k.character, k.scan);
  if (in.move && !in.absolute) {
    const pc::DisplayView view = pc::Display();
    MouseMove(view.pointerRawX + in.x, view.pointerY + in.y);
    // PointerPixel never yields -1, so the next touch or aim is delivered even at the place asked
    // for before this motion.
    askedX_ = askedY_ = -1;
  } else if (in.move && (in.x != askedX_ || in.y != askedY_ || (in.buttons & ~delivered_) != 0)) {
    // A touch held still, or a pad held at one place, asks for nothing new; a touch that
    // begins always puts the pointer where it touches.
    askedX_ = in.x;
    askedY_ = in.y;
    MouseMove(2 * in.x, in.y);
  }
  if (in.buttons != delivered_) {
    delivered_ = in.buttons;
    MouseButtons(in.buttons);
  }
}

// With carry_ cleared, a button still held counts as newly pressed in the next Read. The machine
// is told nothing here, so delivered_ = 0 holds only if it too starts with no button down.
void CoreInput::Reset() {
  const std::lock_guard lock(mutex_);
  keys_.clear();
  carry_ = {};
  delivered_ = 0;
  askedX_ = askedY_ = -1;
}

}  // namespace host
