// The input calls of every host: each delivers one event to the machine at the current idle
// point and, while a session is being recorded, adds it to the session with that point's stamp.
#pragma once

#include <cstdint>

#include "host/session/session.h"

namespace host {

class SessionRecorder;

// Called by a host at the start of each of its idle points, before it delivers anything: counts
// the idle points at the same machine time. Returns the stamp of this one.
Stamp IdlePoint();
// The stamp of the idle point the host is at.
Stamp CurrentStamp();
// The stamp the next idle point would have: where a program that ends now ends.
Stamp NextStamp();

void Keystroke(uint8_t character, uint8_t scan);
void MouseMove(int rawX, int y);
void MouseButtons(uint16_t buttons);
void MouseDriverPlugged(bool plugged);
// An event of a session, delivered as the call of its kind (an End delivers nothing).
void Deliver(const SessionEvent& event);

// Called by a host when a run starts (and with nullptr when it ends): where the input calls
// record, if anywhere. Also starts the count of idle points afresh.
void RecordInto(SessionRecorder* recorder);

}  // namespace host
