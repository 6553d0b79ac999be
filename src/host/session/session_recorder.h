// Recording a session: the header when the run starts, then each input event as the input calls
// deliver it, what the first open of records.dat found, then the end and the outcome. The events
// are gathered in memory as they are and packed into lines by a thread of its own, started with
// the first of them, so that neither the packing nor a slow disk is on a frame's way; a host that
// keeps the program to one thread (the script runner, whose file service costs more in a process
// of two) writes them itself, at its idle points, with WriteWaiting.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/session/session.h"

namespace host {

class SessionRecorder {
 public:
  // Who writes the lines of events: a thread of the recorder's, or the host (WriteWaiting).
  enum class Writing { OnThread, ByHost };
  // How often the lines reach the file at least, so that a session cut short by a crash of the
  // machine still holds nearly all of its input.
  static constexpr std::chrono::milliseconds kWriteEvery{500};

  // Called by a host before the program starts: creates (or replaces) the file at path and
  // writes the header. Throws std::runtime_error when the file cannot be created.
  SessionRecorder(const std::string& path, const SessionHeader& header,
                  Writing writing = Writing::OnThread);
  // Ends a session that Finish did not end as a fault of the program.
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Called by the input calls: one event, in the order delivered. A move at the same idle point
  // as the move just before replaces it: the driver's handler does the same for both, so only
  // where the pointer ends up tells.
  void Add(const SessionEvent& event);
  // Called by the input layer at the run's first open of records.dat; later ones are not kept.
  void Add(RecordsStart records);
  // What Finish writes as the run's outcome, given whether the run opened records.dat; without
  // one, an outcome of no frames.
  void OutcomeFrom(std::function<SessionOutcome(bool recordsOpened)> outcome) {
    outcome_ = std::move(outcome);
  }
  // Called by the host when the run ends: the end line and the outcome, everything written and
  // the file closed. False (and the reason on standard error) when a write failed.
  bool Finish(Stamp at, EndReason reason, int exitCode = 0);
  // Called by a host that writes (Writing::ByHost) at least every kWriteEvery while the run goes
  // on: the events so far written to the file, their line ended.
  void WriteWaiting();
  // Called by a host that writes, at an idle point: the whole session as it would be if the run
  // were stopped here (the end `closed` at at, then outcome), the recording going on. The
  // recorder's own outcome is not asked for, so that it still comes from the run's end.
  std::string Snapshot(Stamp at, const SessionOutcome& outcome);
  // Whether the run has opened records.dat yet.
  bool RecordsOpened();

 private:
  void Write();
  void Pack(const std::vector<SessionEvent>& events, std::string& lines);
  // The events packed and written, the line in progress ended unless last.
  void Put(const std::vector<SessionEvent>& events, bool last);
  void Wake();

  std::string path_;
  Writing writing_;
  std::string written_;  // what the file holds so far, kept by a host that writes
  std::FILE* file_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Events not yet handed to the writer; an End among them marks where records_ comes.
  std::vector<SessionEvent> pending_;
  RecordsStart records_;  // the first open of records.dat, once it came
  bool closing_ = false;
  bool failed_ = false;
  bool finished_ = false;
  Stamp last_;
  SessionWriter writer_;  // the writer thread's, then Finish's
  std::function<SessionOutcome(bool)> outcome_;
  std::thread thread_;  // started with the first event
};

}  // namespace host
