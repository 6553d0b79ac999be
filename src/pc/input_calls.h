// The machine's input lines: a key into the BIOS keyboard buffer, the mouse's movement and
// buttons, the mouse driver plugged in or not. Pushed at an idle point. Only the hosts' input
// layer (host/shared/input_layer.cpp) and the machine's own tests include this, so that nothing
// reaches the machine without being recorded in the session (trompelino_pc_input).
#pragma once

#include <cstdint>

namespace pc {

void PushKeystroke(uint8_t character, uint8_t scan);  // dropped when the buffer is full
void MouseMoveTo(int rawX, int y);                    // clamped to the ranges; a movement event
void MouseSetButtons(uint16_t buttons);               // press and release events
void PlugMouse(bool plugged);                         // seen by the next reset

}  // namespace pc
