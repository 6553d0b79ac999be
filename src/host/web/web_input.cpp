#include "host/web/web_input.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/cp437.h"
#include "host/shared/input_layer.h"
#include "host/shared/pad_keyboard.h"
#include "host/shared/pad_pointer.h"
#include "host/shared/scancodes.h"
#include "pc/pc.h"

EM_JS(void, WakeUp, (), {
  if (Module.wakeUp) Module.wakeUp();
});
EM_JS(void, PageDelivered, (int kind, int a, int b, double clockUs),
      { Module.delivered(kind, a, b, clockUs); });

namespace host {
namespace {

struct PageInput {
  enum Kind { Key, Pointer, PointerBy } kind;
  // A key's character and scan code; the pointer's screen pixel and buttons; how many screen
  // pixels the pointer moves from where the driver has it (a drag, a pad's stick).
  int a, b, buttons;
  bool place;  // the pointer goes to its pixel even when the page gave that pixel last
};

std::vector<PageInput> pending;
// Where the page writes a key's KeyboardEvent.code and the character it types, as UTF-8.
char codeBuffer[32];
char typedBuffer[8];
bool paused = false;
bool pointerDrawn = true;
PadPointerState padPointer;
PadKeyboard padKeyboard;
char padLabel[128];
// The pointer as the page last placed it (a raw driver position), where the driver then had it
// (clamped to its ranges), and the buttons.
int pointerRawX = -1, pointerY = -1;
int driverRawX = -1, driverY = -1;
uint16_t buttons = 0;

// The keys that type no character, by KeyboardEvent.code, and the BIOS key they are.
struct PageKey {
  std::string_view code;
  Scan scan;
};

constexpr PageKey kPageKeys[] = {
    {"Escape", kScanEsc},
    {"Enter", kScanEnter},
    {"NumpadEnter", kScanEnter},
    {"Backspace", kScanBackspace},
    {"Tab", kScanTab},
    {"ArrowUp", kScanUp},
    {"ArrowDown", kScanDown},
    {"ArrowLeft", kScanLeft},
    {"ArrowRight", kScanRight},
    {"Home", kScanHome},
    {"End", kScanEnd},
    {"PageUp", kScanPgUp},
    {"PageDown", kScanPgDn},
    {"Insert", kScanIns},
    {"Delete", kScanDel},
    {"F1", kScanF1},
    {"F2", kScanF2},
    {"F3", kScanF3},
    {"F4", kScanF4},
    {"F5", kScanF5},
    {"F6", kScanF6},
    {"F7", kScanF7},
    {"F8", kScanF8},
    {"F9", kScanF9},
    {"F10", kScanF10},
};

// The keystroke of a key: the BIOS key of a named key, character 0 with the letter's scan code
// for Alt+letter (as in the window), or the typed character. False when the PC has none.
bool KeystrokeOf(std::string_view code, std::string_view typed, bool alt, pc::Keystroke& stroke) {
  for (const PageKey& k : kPageKeys) {
    if (code == k.code) {
      stroke = NamedKeystrokeOf(k.scan);
      return true;
    }
  }
  if (alt) {
    if (code.size() != 4 || !code.starts_with("Key")) return false;
    stroke = {0, ScanCodeOfCharacter(static_cast<char>(code[3] - 'A' + 'a'))};
    return true;
  }
  return TypedKeystroke(typed, stroke);
}

}  // namespace

bool PageInputWaits() {
  return !pending.empty();
}

void DeliverPageInput() {
  const double clock = static_cast<double>(pc::Clock());
  for (const PageInput& in : pending) {
    if (in.kind == PageInput::Key) {
      Keystroke(static_cast<uint8_t>(in.a), static_cast<uint8_t>(in.b));
      PageDelivered(0, in.a, in.b, clock);
      continue;
    }
    if (in.kind == PageInput::PointerBy) {
      const pc::DisplayView d = pc::Display();
      const int x = std::clamp(d.pointerX + in.a, 0, pc::kScreenWidth - 1);
      const int y = std::clamp(d.pointerY + in.b, 0, pc::kScreenHeight - 1);
      if (2 * x != d.pointerRawX || y != d.pointerY) {
        pointerRawX = 2 * x;
        pointerY = y;
        MouseMove(pointerRawX, pointerY);
        PageDelivered(1, x, y, clock);
        const pc::DisplayView placed = pc::Display();
        driverRawX = placed.pointerRawX;
        driverY = placed.pointerY;
      }
      if (in.buttons >= 0 && in.buttons != buttons) {
        buttons = static_cast<uint16_t>(in.buttons);
        MouseButtons(buttons);
        PageDelivered(2, in.buttons, 0, clock);
      }
      continue;
    }
    // A tap names its pixel: a place the page gave before is a move again when the driver has
    // since put its pointer elsewhere (a reset centres it). A mouse that did not move stays
    // where the driver put the pointer, as under DOS.
    const pc::DisplayView driver = pc::Display();
    const bool driverMoved = driver.pointerRawX != driverRawX || driver.pointerY != driverY;
    if (2 * in.a != pointerRawX || in.b != pointerY || (in.place && driverMoved)) {
      pointerRawX = 2 * in.a;
      pointerY = in.b;
      MouseMove(pointerRawX, pointerY);
      PageDelivered(1, in.a, in.b, clock);
      const pc::DisplayView placed = pc::Display();
      driverRawX = placed.pointerRawX;
      driverY = placed.pointerY;
    }
    if (in.buttons != buttons) {
      buttons = static_cast<uint16_t>(in.buttons);
      MouseButtons(buttons);
      PageDelivered(2, in.buttons, 0, clock);
    }
  }
  pending.clear();
}

void DropPageInput() {
  pending.clear();
}

bool PagePaused() {
  return paused;
}

bool PagePointerDrawn() {
  return pointerDrawn;
}

}  // namespace host

// Called by the page's script, also while the program sleeps (never through ccall then).
extern "C" {

EMSCRIPTEN_KEEPALIVE char* web_code_buffer() {
  return host::codeBuffer;
}

EMSCRIPTEN_KEEPALIVE char* web_typed_buffer() {
  return host::typedBuffer;
}

// A key went down: its KeyboardEvent.code and the character it types (empty for none) are in
// the buffers; alt tells whether Alt (not AltGr) is held.
EMSCRIPTEN_KEEPALIVE void web_key(int alt) {
  host::codeBuffer[sizeof host::codeBuffer - 1] = '\0';
  host::typedBuffer[sizeof host::typedBuffer - 1] = '\0';
  if (pc::Keystroke k; host::KeystrokeOf(host::codeBuffer, host::typedBuffer, alt != 0, k)) {
    host::pending.push_back({host::PageInput::Key, k.character, k.scan, 0, false});
    WakeUp();
  }
}

// The pointer is over screen pixel (x, y) of the picture with these buttons (bit 0 left, bit 1
// right, as the driver has them); off the picture, at its nearest pixel. place: a tap, which
// goes to its pixel wherever the driver has put the pointer since.
EMSCRIPTEN_KEEPALIVE void web_mouse(int x, int y, int buttonBits, int place) {
  host::pending.push_back({host::PageInput::Pointer, std::clamp(x, 0, pc::kScreenWidth - 1),
                           std::clamp(y, 0, pc::kScreenHeight - 1),
                           buttonBits & (pc::kLeftButton | pc::kRightButton), place != 0});
  WakeUp();
}

// The pointer moves by (dx, dy) screen pixels from where the driver has it, as a mouse moves it,
// with these buttons (-1: as they are).
EMSCRIPTEN_KEEPALIVE void web_mouse_by(int dx, int dy, int buttonBits) {
  if (dx == 0 && dy == 0 && buttonBits < 0) return;
  host::pending.push_back(
      {host::PageInput::PointerBy, std::clamp(dx, -1000, 1000), std::clamp(dy, -1000, 1000),
       buttonBits < 0 ? -1 : buttonBits & (pc::kLeftButton | pc::kRightButton), false});
  WakeUp();
}

// A gamepad's stick (each axis -1..1) or d-pad (digital), elapsedMs after the last look, at the
// player's pad speed: the pointer moves as the window's pad moves it.
EMSCRIPTEN_KEEPALIVE void web_pad(double x, double y, int digital, double elapsedMs, double speed) {
  const host::PadPointerStep step =
      host::PadPointerMove(host::padPointer, x, y, digital != 0, elapsedMs, speed);
  web_mouse_by(step.dx, step.dy, -1);
}

// The pad's keyboard for a name: 0 opens or closes it, 1 and 2 choose to the left and right, 3
// types the chosen key (FIN closes it), 4 closes it, anything else leaves it. Returns its label
// as UTF-8, empty when closed.
EMSCRIPTEN_KEEPALIVE const char* web_pad_keyboard(int action) {
  host::PadKeyboard& k = host::padKeyboard;
  switch (action) {
    case 0:
      k.open = !k.open;
      break;
    case 1:
    case 2:
      if (k.open) host::PadKeyboardStep(k, action == 1 ? -1 : 1);
      break;
    case 3:
      if (k.open) {
        const pc::Keystroke stroke = host::PadKeyboardKey(k);
        host::pending.push_back({host::PageInput::Key, stroke.character, stroke.scan, 0, false});
        if (stroke.character == '\r') k.open = false;
        WakeUp();
      }
      break;
    case 4:
      k.open = false;
      break;
    default:
      break;
  }
  const std::string label = host::Cp437ToUtf8(host::PadKeyboardLabel(k));
  const size_t n = std::min(label.size(), sizeof host::padLabel - 1);
  label.copy(host::padLabel, n);
  host::padLabel[n] = '\0';
  return host::padLabel;
}

// Whether the pointer is drawn into the picture (0 after a tap, 1 once it is steered again).
EMSCRIPTEN_KEEPALIVE void web_pointer_drawn(int on) {
  host::pointerDrawn = on != 0;
  WakeUp();
}

EMSCRIPTEN_KEEPALIVE void web_pause(int on) {
  host::paused = on != 0;
  WakeUp();
}

}  // extern "C"
