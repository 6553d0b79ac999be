/*
 * Turns SDL's controllers into the machine's input through WindowInput. Plug and button events
 * arrive one by one through Handle, while Look polls the sticks and d-pads, since a held direction
 * must keep acting with no new event. Both work on one Pads, which keeps the open controllers, the
 * mouse buttons held and the on-screen keyboard. While that keyboard is open, directions choose on
 * it and A types, instead of moving and clicking the mouse.
 */
#include "host/window/window_gamepad.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "host/shared/pad_keyboard.h"
#include "host/shared/pad_pointer.h"
#include "host/shared/scancodes.h"

namespace host {
namespace {

// With a pad in hand the pads are read this often; SDL's own pumping finds pads plugged in.
constexpr uint64_t kLookUs = 4000;
// A look later than this after the previous one (a pause, a slow stretch) moves no further.
constexpr double kLongestLookMs = 50;
// On the keyboard, a held direction chooses again after kRepeatFirstUs, then every kRepeatUs;
// the stick chooses past this much of its travel.
constexpr uint64_t kRepeatFirstUs = 350000;
constexpr uint64_t kRepeatUs = 120000;
constexpr double kStickChooses = 0.5;

// Zero means the button has no mouse counterpart; Press and Release test for it.
uint16_t MouseButtonOf(uint8_t button) {
  if (button == SDL_CONTROLLER_BUTTON_A) return pc::kLeftButton;
  if (button == SDL_CONTROLLER_BUTTON_B) return pc::kRightButton;
  return 0;
}

}  // namespace

struct WindowGamepad::Pads {
  WindowInput& input;
  double speed;
  // Keyed by instance id, which removal events carry; an added event gives a device index, good
  // only for opening.
  std::map<SDL_JoystickID, SDL_GameController*> open;
  PadPointerState pointer;
  PadKeyboard keyboard;
  uint64_t lastLookUs = 0;
  bool looked = false;
  uint16_t buttons = 0;
  int choosing = 0;  // the direction held on the keyboard, and when it chooses again
  uint64_t chooseAgainUs = 0;

  // The test's virtual pad: the file its lines come from, what was read of a line, the pad.
  int testFile = -1;
  std::string testLine;
  SDL_Joystick* testPad = nullptr;

  Pads(WindowInput& in, double s) : input(in), speed(s) {}

  void Plug(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (pad == nullptr) return;
    open[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
  }

  void Unplug(SDL_JoystickID id) {
    const auto found = open.find(id);
    if (found == open.end()) return;
    SDL_GameControllerClose(found->second);
    open.erase(found);
    // The held state is shared by the pads, so it is cleared only when none is left.
    if (open.empty()) {
      // What the pad held is let go.
      SetButtons(0);
      pointer = {};
      choosing = 0;
    }
  }

  void SetButtons(uint16_t now) {
    buttons = now;
    input.SetPadButtons(now);
  }

  // The stick of the pad held furthest out, or the d-pad of any.
  void Direction(double& x, double& y, bool& digital) const {
    // A pressed d-pad returns at once and overrides a stick already found. Among sticks the
    // longest vector wins: (0.6, 0) beats (0.3, 0.4), whose length is 0.5. With no pad deflected
    // the result stays 0, 0.
    x = y = 0;
    digital = false;
    double furthest = 0;
    for (const auto& [id, pad] : open) {
      const auto held = [pad](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(pad, b) != 0 ? 1 : 0;
      };
      // Opposite directions held together cancel: 1 - 1 = 0.
      const int dx = held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - held(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
      const int dy = held(SDL_CONTROLLER_BUTTON_DPAD_DOWN) - held(SDL_CONTROLLER_BUTTON_DPAD_UP);
      if (dx != 0 || dy != 0) {
        x = dx;
        y = dy;
        digital = true;
        return;
      }
      const double sx = PadAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
      const double sy = PadAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
      if (std::hypot(sx, sy) > furthest) {
        furthest = std::hypot(sx, sy);
        x = sx;
        y = sy;
      }
    }
  }

  // A new direction steps at once, also when it flips from right to left without passing the
  // centre. Held from 0 ms, it steps again at the first looks from 350 ms and then about every 120
  // ms.
  void Choose(double x, bool digital, uint64_t realUs) {
    // The whole "or" is the condition: a d-pad counts in full, a stick at 0.4 gives 0.
    const double along = digital || std::abs(x) >= kStickChooses ? x : 0;
    const int direction = along > 0 ? 1 : along < 0 ? -1 : 0;
    if (direction == 0) {
      choosing = 0;
      return;
    }
    if (direction != choosing) {
      choosing = direction;
      chooseAgainUs = realUs + kRepeatFirstUs;
      PadKeyboardStep(keyboard, direction);
      return;
    }
    if (realUs < chooseAgainUs) return;
    // Counted from this look, not from when the step was due, so a late look makes one step and no
    // burst.
    chooseAgainUs = realUs + kRepeatUs;
    PadKeyboardStep(keyboard, direction);
  }

  void Steer(uint64_t realUs, bool paused) {
    // The first look has no predecessor and counts as 0 ms; a gap of 2 s counts as 50 ms.
    const double elapsedMs =
        looked ? std::min(kLongestLookMs, static_cast<double>(realUs - lastLookUs) / 1000) : 0;
    lastLookUs = realUs;
    looked = true;
    // Only after the time is noted, so that time spent paused or without a pad is not added to the
    // next move.
    if (open.empty() || paused) return;
    double x = 0, y = 0;
    bool digital = false;
    Direction(x, y, digital);
    if (keyboard.open) {
      Choose(x, digital, realUs);
      return;
    }
    const PadPointerStep step = PadPointerMove(pointer, x, y, digital, elapsedMs, speed);
    if (step.dx != 0 || step.dy != 0) input.MovePointerBy(step.dx, step.dy);
  }

  // Pressed on a pad; false for a button that does nothing.
  bool Press(uint8_t button, WindowRequest& request) {
    const auto key = [this](Scan scan) { input.PadKeystroke(NamedKeystrokeOf(scan)); };
    // These four act the same whether the keyboard is open or not; the remaining buttons depend on
    // it.
    switch (button) {
      case SDL_CONTROLLER_BUTTON_START:
        request = WindowRequest::Pause;
        return true;
      case SDL_CONTROLLER_BUTTON_Y:
        keyboard.open = !keyboard.open;
        // Lets go of a mouse button held from the pad, which would otherwise stay down while the
        // name is typed.
        SetButtons(0);
        return true;
      case SDL_CONTROLLER_BUTTON_X:
        key(kScanEnter);
        keyboard.open = false;
        return true;
      case SDL_CONTROLLER_BUTTON_BACK:
        key(kScanEsc);
        return true;
      default:
        break;
    }
    if (keyboard.open) {
      if (button == SDL_CONTROLLER_BUTTON_A) {
        const pc::Keystroke stroke = PadKeyboardKey(keyboard);
        input.PadKeystroke(stroke);
        if (stroke.character == '\r') keyboard.open = false;
      } else if (button == SDL_CONTROLLER_BUTTON_B) {
        keyboard.open = false;
      }
      // Other buttons are swallowed too, so none reaches the mouse while the keyboard is open.
      return true;
    }
    if (const uint16_t bit = MouseButtonOf(button); bit != 0) SetButtons(buttons | bit);
    return true;
  }

  void Release(uint8_t button) {
    if (const uint16_t bit = MouseButtonOf(button); bit != 0) {
      // Clears one bit: with both held, releasing A leaves the right button down.
      SetButtons(static_cast<uint16_t>(buttons & ~bit));
    }
  }

  void TestCommand(const std::string& line) {
    std::istringstream words(line);
    std::string verb, name;
    int value = 0;
    // Words that are missing leave an empty name and a value of 0, so "axis leftx" centres the
    // stick.
    words >> verb >> name >> value;
    if (verb == "plug" && testPad == nullptr) {
      SDL_VirtualJoystickDesc desc{};
      desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
      desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
      desc.naxes = SDL_CONTROLLER_AXIS_MAX;
      desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
      // DPAD_RIGHT is 14, which makes 15 buttons and the mask 0x7FFF; the 6 axes give 0x3F.
      desc.button_mask = (1u << desc.nbuttons) - 1;
      desc.axis_mask = (1u << desc.naxes) - 1;
      desc.name = "Trompelino test pad";
      const int index = SDL_JoystickAttachVirtualEx(&desc);
      if (index >= 0) testPad = SDL_JoystickOpen(index);
    } else if (verb == "unplug" && testPad != nullptr) {
      // The id is taken before closing, as the handle is dead afterwards. Detaching wants a device
      // index, which the loop finds again by that id.
      const SDL_JoystickID id = SDL_JoystickInstanceID(testPad);
      SDL_JoystickClose(testPad);
      testPad = nullptr;
      for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
      }
    } else if (testPad != nullptr && (verb == "press" || verb == "release")) {
      const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
      if (b != SDL_CONTROLLER_BUTTON_INVALID) {
        // With every bit of the mask set, the controller's button number is also the virtual
        // joystick's button index.
        SDL_JoystickSetVirtualButton(testPad, b, verb == "press" ? 1 : 0);
      }
    } else if (testPad != nullptr && verb == "axis") {
      const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
      if (a != SDL_CONTROLLER_AXIS_INVALID) {
        // Clamped before narrowing: 40000 becomes 32767, where a bare cast would wrap to -25536.
        SDL_JoystickSetVirtualAxis(testPad, a,
                                   static_cast<int16_t>(std::clamp(value, -32768, 32767)));
      }
    }
  }

  void ReadTestFile() {
    char chunk[256];
    for (;;) {
      const ssize_t got = read(testFile, chunk, sizeof chunk);
      // Ends on 0 (no writer) as well as -1 (nothing to read now); an unfinished line waits in
      // testLine for its newline.
      if (got <= 0) break;
      testLine.append(chunk, static_cast<size_t>(got));
    }
  }

  // One line a look, each seen by SDL before the next, as a real pad's events queue up while
  // the window sleeps: a press and its release read at once would otherwise never be a press.
  void PlayTestLine() {
    const size_t end = testLine.find('\n');
    if (end == std::string::npos) return;
    TestCommand(testLine.substr(0, end));
    testLine.erase(0, end + 1);
  }
};

WindowGamepad::WindowGamepad(WindowInput& input, double speed)
    : pads_(std::make_unique<Pads>(input, std::clamp(speed, kPadSpeedMin, kPadSpeedMax))) {
  // Without game controllers the window plays on with the mouse and the keyboard.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  if (const char* test = std::getenv("TROMPELINO_TEST_PAD"); test != nullptr) {
    // Without O_NONBLOCK, opening a pipe that has no writer yet would hang the window here. A
    // failed open leaves -1, which Look takes as no test file.
    pads_->testFile = open(test, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
}

WindowGamepad::~WindowGamepad() {
  for (const auto& [id, pad] : pads_->open) SDL_GameControllerClose(pad);
  if (pads_->testPad != nullptr) SDL_JoystickClose(pads_->testPad);
  if (pads_->testFile >= 0) close(pads_->testFile);
}

void WindowGamepad::Look(bool paused) {
  Pads& p = *pads_;
  const auto realUs = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch())
                                                .count());
  // Calls within 4 ms of the last look do nothing, so the test file plays at most one line per 4
  // ms.
  if (p.looked && realUs < p.lastLookUs + kLookUs) return;
  if (p.testFile >= 0) {
    p.ReadTestFile();
    p.PlayTestLine();
  }
  // After the test line and before Steer, so that Steer reads fresh axes and buttons.
  if (!p.open.empty() || p.testPad != nullptr) SDL_GameControllerUpdate();
  p.Steer(realUs, paused);
}

bool WindowGamepad::Handle(const SDL_Event& event, bool paused, WindowRequest& request) {
  Pads& p = *pads_;
  // Set first, since callers pass an uninitialised request.
  request = WindowRequest::None;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      p.Plug(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      p.Unplug(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      if (paused) {
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) request = WindowRequest::Pause;
        return true;
      }
      return p.Press(event.cbutton.button, request);
    case SDL_CONTROLLERBUTTONUP:
      if (!paused) p.Release(event.cbutton.button);
      return true;
    // Taken without action: Steer polls the axes, and the raw joystick events repeat what the
    // controller events tell.
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      return true;
    default:
      return false;
  }
}

bool WindowGamepad::Keyboard(Overlay& overlay) const {
  if (!pads_->keyboard.open) return false;
  overlay = PadKeyboardOverlay(pads_->keyboard);
  return true;
}

bool WindowGamepad::AnyPress(const SDL_Event& event) {
  return event.type == SDL_CONTROLLERBUTTONDOWN;
}

}  // namespace host
