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
  return std::clamp((at + 32768) * size / 65536, 0, size - 1);
}

bool Held(retro_input_state_t state, unsigned device, unsigned index, unsigned id) {
  return state(0, device, index, id) != 0;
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
  if (!down || !KeystrokeOfKey(keycode, character, modifiers, stroke)) return;
  const std::lock_guard lock(mutex_);
  keys_.push_back(stroke);
}

FrameInput CoreInput::Read(retro_input_state_t state, const InputSettings& settings) {
  FrameInput in;
  {
    const std::lock_guard lock(mutex_);
    in.keys.swap(keys_);
  }
  uint16_t buttons = 0;
  if (Held(state, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT)) buttons |= pc::kLeftButton;
  if (Held(state, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_RIGHT)) buttons |= pc::kRightButton;
  if (settings.pointer == PointerInput::Mouse) {
    const int dx = state(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X);
    const int dy = state(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_Y);
    if (dx != 0 || dy != 0) {
      in.move = true;
      in.x = dx;
      in.y = dy;
    }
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
  for (unsigned id = 0; id <= RETRO_DEVICE_ID_JOYPAD_R3; ++id) {
    if (Held(state, RETRO_DEVICE_JOYPAD, 0, id)) pad = static_cast<uint16_t>(pad | 1u << id);
  }
  const auto bit = [&](unsigned id) { return (pad & 1u << id) != 0; };
  const auto pressed = [&](unsigned id) { return bit(id) && (padButtons_ & 1u << id) == 0; };
  PadState stick;
  stick.stickX = static_cast<int16_t>(
      state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X));
  stick.stickY = static_cast<int16_t>(
      state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y));
  stick.left = bit(RETRO_DEVICE_ID_JOYPAD_LEFT);
  stick.right = bit(RETRO_DEVICE_ID_JOYPAD_RIGHT);
  stick.up = bit(RETRO_DEVICE_ID_JOYPAD_UP);
  stick.down = bit(RETRO_DEVICE_ID_JOYPAD_DOWN);
  if (const PadStep step = PadResponse(stick, settings.pad, pad_); step.move) {
    if (step.absolute || !in.move || in.absolute) {
      in.move = true;
      in.absolute = step.absolute;
      in.x = step.x;
      in.y = step.y;
    } else {
      in.x += step.x;
      in.y += step.y;
    }
  }
  if (bit(RETRO_DEVICE_ID_JOYPAD_B) || bit(RETRO_DEVICE_ID_JOYPAD_Y)) buttons |= pc::kLeftButton;
  if (bit(RETRO_DEVICE_ID_JOYPAD_A) || bit(RETRO_DEVICE_ID_JOYPAD_X)) buttons |= pc::kRightButton;
  if (pressed(RETRO_DEVICE_ID_JOYPAD_START)) in.keys.push_back(NamedKeystrokeOf(kScanEsc));
  if (pressed(RETRO_DEVICE_ID_JOYPAD_SELECT)) in.keys.push_back(NamedKeystrokeOf(kScanEnter));
  padButtons_ = pad;

  in.buttons = buttons;
  in.pressed = !in.keys.empty() || (buttons & ~read_) != 0;
  read_ = buttons;
  return in;
}

void CoreInput::Deliver(const FrameInput& in) {
  for (const pc::Keystroke k : in.keys) Keystroke(k.character, k.scan);
  if (in.move && !in.absolute) {
    const pc::DisplayView view = pc::Display();
    MouseMove(view.pointerRawX + 2 * in.x, view.pointerY + in.y);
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

void CoreInput::Reset() {
  const std::lock_guard lock(mutex_);
  keys_.clear();
  pad_ = {};
  padButtons_ = 0;
  delivered_ = 0;
  read_ = 0;
  askedX_ = askedY_ = -1;
}

}  // namespace host
