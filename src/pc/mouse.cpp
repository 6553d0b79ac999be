// The mouse driver behind INT 33h, as its interface defines functions 0, 1, 2, 3, 7, 8, 0Ch.
#include <algorithm>
#include <string>

#include "pc/input_calls.h"
#include "pc/internal.h"

namespace pc {
namespace {

// Keeps the driver's position, ranges, buttons and visibility counter in the machine record. The
// program reaches them through MouseInterrupt, while the host's input arrives through MouseMoveTo
// and MouseSetButtons, which update the state first and then call the program's handler through
// Event. Until a reset finds the mouse plugged, the other functions do nothing and no handler
// runs.
MouseDriver& Driver() {
  return State().mouse;
}

void Clamp() {
  DisplayChanged();
  MouseDriver& d = Driver();
  d.x = std::clamp(d.x, d.minX, d.maxX);
  d.y = std::clamp(d.y, d.minY, d.maxY);
}

void Reset() {
  DisplayChanged();
  MouseDriver& d = Driver();
  d.installed = d.plugged;
  // An unplugged mouse leaves AX at 0 in MouseInterrupt, and the old position and ranges stay.
  if (!d.installed) return;
  d.x = 320;
  d.y = 100;
  d.minX = 0;
  d.maxX = 639;
  d.minY = 0;
  d.maxY = 199;
  d.visibility = -1;
  d.mask = 0;
  d.handler = nullptr;
}

void Event(uint16_t condition) {
  MouseDriver& d = Driver();
  if (d.installed && d.handler != nullptr && (d.mask & condition) != 0) {
    d.handler(condition, d.buttons);
  }
}

}  // namespace

void MouseInterrupt(Regs& r, MouseHandler handler) {
  MouseDriver& d = Driver();
  if (r.ax == 0) {
    Reset();
    if (d.installed) {
      r.ax = 0xFFFF;
      r.bx = 2;
    }
    return;
  }
  if (!d.installed) return;  // no driver: the vector points at an IRET
  switch (r.ax) {
    case 1:
      // Hides nest and shows stop at 0: after two hides from 0 the counter is -2, and two shows
      // are needed.
      if (d.visibility < 0) ++d.visibility;
      DisplayChanged();
      return;
    case 2:
      // Must run before the counter drops. Hidden at count 10, this stores 11, so a host that last
      // showed count 10 learns the pointer was visible then.
      if (PointerShown()) State().pointerShownUntil = State().displayChanges + 1;
      --d.visibility;
      DisplayChanged();
      return;
    case 3:
      // The idle comes before the registers are filled, so input the host delivers during it is in
      // this answer.
      PacedIdle(PacedKind::MousePoll);
      r.bx = d.buttons;
      r.cx = static_cast<uint16_t>(d.x);
      r.dx = static_cast<uint16_t>(d.y);
      return;
    case 7:
      // The limits may come in either order.
      d.minX = static_cast<int16_t>(std::min(r.cx, r.dx));
      d.maxX = static_cast<int16_t>(std::max(r.cx, r.dx));
      Clamp();
      return;
    case 8:
      d.minY = static_cast<int16_t>(std::min(r.cx, r.dx));
      d.maxY = static_cast<int16_t>(std::max(r.cx, r.dx));
      Clamp();
      return;
    case 0x0C:
      d.mask = r.cx;
      d.handler = handler;
      return;
    default:
      throw Fault{"INT 33h: unsupported function " + std::to_string(r.ax)};
  }
}

void MouseMoveTo(int rawX, int y) {
  DisplayChanged();
  MouseDriver& d = Driver();
  // Clamped as int before narrowing, so a rawX of 40000 ends at maxX instead of wrapping negative.
  d.x = static_cast<int16_t>(std::clamp(rawX, static_cast<int>(d.minX), static_cast<int>(d.maxX)));
  d.y = static_cast<int16_t>(std::clamp(y, static_cast<int>(d.minY), static_cast<int>(d.maxY)));
  Event(kMouseMoved);
}

void MouseSetButtons(uint16_t buttons) {
  MouseDriver& d = Driver();
  // Each mask holds only the buttons that changed; going from left held to right held reports a
  // release and a press in one event.
  const uint16_t pressed = buttons & ~d.buttons, released = d.buttons & ~buttons;
  uint16_t condition = 0;
  if (pressed & kLeftButton) condition |= kLeftPressed;
  if (released & kLeftButton) condition |= kLeftReleased;
  if (pressed & kRightButton) condition |= kRightPressed;
  if (released & kRightButton) condition |= kRightReleased;
  // Stored before the event, so the handler receives the new button state.
  d.buttons = buttons & (kLeftButton | kRightButton);
  if (condition != 0) Event(condition);
}

void PlugMouse(bool plugged) {
  Driver().plugged = plugged;
}

bool PointerShown() {
  return Driver().installed && Driver().visibility == 0;
}
int PointerX() {
  return Driver().x / 2;
}
int PointerY() {
  return Driver().y;
}

}  // namespace pc
