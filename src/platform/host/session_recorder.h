// Recording a session: the header when the run starts, then each input event as the input calls
// deliver it, then the end. The events are gathered in memory as they are and written out as
// lines by a thread of its own, so that neither the formatting nor a slow disk is on a frame's
// way.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/session.h"

namespace host {

class SessionRecorder {
 public:
  // Called by a host before the program starts: creates (or replaces) the file at path and
  // writes the header. Throws std::runtime_error when the file cannot be created.
  SessionRecorder(const std::string& path, const SessionHeader& header);
  // Ends a session that Finish did not end as a fault of the program.
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Called by the input calls: one event, in the order delivered.
  void Add(const SessionEvent& event);
  // Called by the host when the run ends: the end line, everything written and the file
  // closed. False (and the reason on standard error) when a write failed.
  bool Finish(Stamp at, EndReason reason, int exitCode = 0);

 private:
  void Write();

  std::string path_;
  std::FILE* file_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string header_;                 // for the writer to write first
  std::vector<SessionEvent> pending_;  // events not yet handed to the writer
  bool closing_ = false;
  bool failed_ = false;
  bool finished_ = false;
  Stamp last_;
  std::thread writer_;
};

}  // namespace host
