// Ctrl+C, SIGTERM and SIGHUP for the headless runner (SIGHUP alone for the window): caught rather
// than fatal, so that a run stops at its next idle point and leaves nothing behind (a replay's
// private folder, files half-written), and then ends as the signal would have ended it.
#pragma once

namespace host {

// Called by trompelino-script's main before anything runs.
void CatchStopSignals();
// The window's: SDL already makes Ctrl+C and SIGTERM its quit event, and this makes SIGHUP a
// quit too, seen at the next idle point through StopSignal.
void CatchHangUp();
// The signal caught, or 0; read by the runner's host at every idle point.
int StopSignal();
// Called by main once everything is cleaned up: the process ended by the signal caught, with the
// status a shell shows for it. Returns when none was caught.
void EndByStopSignal();

}  // namespace host
