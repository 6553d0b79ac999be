#include "input/mouse.h"

#include "pc/services.h"

MouseStateRecord MouseState = {};

namespace {

[[maybe_unused]] const bool kZeroed = pc::ZeroedAtBoot(MouseState);

// Movement, left press, right press (11). Original: a release alone does not reach the handler.
constexpr uint16_t kEventMask = pc::kMouseMoved | pc::kLeftPressed | pc::kRightPressed;

pc::Regs Call(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Regs r;
  r.ax = function;
  r.cx = cx;
  r.dx = dx;
  pc::MouseInterrupt(r);
  return r;
}

}  // namespace

bool InitMouse() {
  if (Call(0).ax != 0xFFFF) return false;
  InstallMouseHandler(MouseEventHandler, kEventMask);
  return true;
}

void InstallMouseHandler(void (*handler)(uint16_t condition, uint16_t buttons), uint16_t mask) {
  pc::Regs r;
  r.ax = 0x0C;
  r.cx = mask;
  pc::MouseInterrupt(r, handler);
}

void ShowMouse() {
  Call(1);
}
void HideMouse() {
  Call(2);
}

void SetMouseLimits() {
  Call(7, 0, 615);
  Call(8, 5, 185);
}

void PollMouse() {
  const pc::Regs r = Call(3);
  MouseState.rawX = r.cx;
  MouseState.y = r.dx;
  MouseState.screenX = static_cast<uint16_t>(r.cx >> 1);
}

void ShutdownMouse() {
  InstallMouseHandler(MouseEventHandler, 0);
  HideMouse();
  Call(0);
}

void MouseEventHandler(uint16_t /*condition*/, uint16_t buttons) {
  MouseStateRecord& state = MouseState;
  if (state.handlerBusy == 1) return;
  state.handlerBusy = 1;
  // Both flags change together: the program never sees the state between these writes,
  // because the handler runs to its end before the program goes on.
  state.leftButton = 0;
  state.rightButton = 0;
  if (buttons & pc::kLeftButton) state.leftButton = 1;
  if (buttons & pc::kRightButton) state.rightButton = 1;
  state.handlerBusy = 0;
}
