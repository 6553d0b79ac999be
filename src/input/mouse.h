// The mouse, through the driver's interface. The screens poll: PollMouse fills the position, and
// the button flags are set only by MouseEventHandler, which the driver calls on movement and
// presses (mask 11), never on a release alone.
#pragma once

#include <cstdint>

struct MouseStateRecord {
  uint8_t leftButton;  // 1 when the left button was down at the latest event taken
  uint8_t rightButton;
  uint8_t handlerBusy;
  uint16_t rawX;     // 0..615 once SetMouseLimits has run
  uint16_t y;        // 5..185 once SetMouseLimits has run
  uint16_t screenX;  // raw x halved
};

// Zero at every program start (pc::Boot).
extern MouseStateRecord MouseState;

// Driver reset; when a driver answers, MouseEventHandler is installed with mask 11.
bool InitMouse();
void InstallMouseHandler(void (*handler)(uint16_t condition, uint16_t buttons), uint16_t mask);
void ShowMouse();
void HideMouse();
// x 0..615, y 5..185.
void SetMouseLimits();
void PollMouse();
// Handler removed, pointer hidden, driver reset. Only on the way out of the program.
void ShutdownMouse();
void MouseEventHandler(uint16_t condition, uint16_t buttons);
