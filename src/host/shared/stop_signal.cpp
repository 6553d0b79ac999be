/*
 * The handler does no more than store the signal's number; the program polls it at moments of its
 * own choosing and at the end raises the same signal again.
 */
#include "host/shared/stop_signal.h"

#include <csignal>

namespace host {
namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void Catch(int signal) {
  caught = signal;
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void CatchStopSignal(int signal) {
  struct sigaction action {};
  action.sa_handler = Catch;
  sigemptyset(&action.sa_mask);
  // One ignored when the program starts (a command run in the background) stays ignored.
  struct sigaction before {};
  if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) return;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void CatchStopSignals() {
  for (const int signal : kStopSignals) CatchStopSignal(signal);
}

void CatchHangUp() {
  CatchStopSignal(SIGHUP);
}

int StopSignal() {
  return caught;
}

void EndByStopSignal() {
  const int signal = caught;
  if (signal == 0) return;
  // The default action must be back before the raise, or Catch would merely run again and the
  // process would go on.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace host
