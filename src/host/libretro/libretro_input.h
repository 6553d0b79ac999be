// The core's input: what the frontend's devices did in one frame, read once a frame (the mouse,
// the pointer, the RetroPad and the keys that came through the keyboard callback), and
// delivered to the machine at the frame's idle point through the shared input calls, so that
// the core records sessions every host replays.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "host/libretro/libretro_pad.h"
#include "libretro.h"
#include "pc/pc.h"

namespace host {

// The mouse by its motion; a touch screen (a touch is the left button where it touches); a
// light gun (the pointer where it aims while it aims at the picture, the trigger the left
// button, its first extra button the right one).
enum class PointerInput { Mouse, Absolute, LightGun };

struct InputSettings {
  PointerInput pointer = PointerInput::Mouse;
  // Screen pixels the pointer moves for one pixel of the frontend's mouse, in quarters: 4 moves
  // it pixel for pixel; what a slower speed leaves of a pixel is kept for the next motion.
  int mouseQuarters = 4;
  PadSettings pad;
  // The frontend answers for all the pad's buttons at once (RETRO_DEVICE_ID_JOYPAD_MASK): one
  // question a frame instead of one a button.
  bool padMask = false;
};

// One frame's input, in the order it is delivered: the keystrokes, a movement, the buttons.
struct FrameInput {
  std::vector<pc::Keystroke> keys;
  bool move = false;
  bool absolute = false;  // to (x, y) in screen pixels; else by (x, y): x on the driver's scale
  int x = 0, y = 0;
  uint16_t buttons = 0;
  bool pressed = false;  // a key or a button went down this frame
};

// What reading the devices carries from one frame to the next: a save state keeps it, since the
// frames after a restore are read on from it.
struct ReadCarry {
  PadMemory pad;
  uint16_t padButtons = 0;             // the pad's buttons held in the last frame (their id bits)
  uint32_t gunButtons = 0;             // the light gun's, likewise
  int mouseRestX = 0, mouseRestY = 0;  // what a slow mouse left of a step, in quarters
  uint16_t read = 0;                   // the mouse buttons read in the last frame
};

class CoreInput {
 public:
  // Called by the frontend's keyboard callback, at any time between frames.
  void Key(bool down, unsigned keycode, uint32_t character, uint16_t modifiers);
  // Called once a frame after the frontend polled its devices.
  FrameInput Read(retro_input_state_t state, const InputSettings& settings);
  // Called on the program's side at the frame's idle point.
  void Deliver(const FrameInput& input);
  // A new program starts: no button is held, no key waits.
  void Reset();
  const ReadCarry& Carry() const { return carry_; }
  void SetCarry(const ReadCarry& carry) { carry_ = carry; }

 private:
  std::mutex mutex_;  // the keyboard callback may come from another of the frontend's threads
  std::vector<pc::Keystroke> keys_;
  ReadCarry carry_;
  uint16_t delivered_ = 0;         // the mouse buttons the machine has
  int askedX_ = -1, askedY_ = -1;  // the place last asked for, while no motion moved it since
};

// The keystroke a key of the frontend's keyboard types; false for a key that types none.
bool KeystrokeOfKey(unsigned keycode, uint32_t character, uint16_t modifiers, pc::Keystroke& out);

}  // namespace host
