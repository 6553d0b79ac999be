#include "platform/host/session_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "platform/pc/file_writes.h"

namespace host {

// Lines reach the file at least this often, so that a session cut short by a crash of the
// machine still holds nearly all of its input.
constexpr auto kWriteEvery = std::chrono::milliseconds(500);

SessionRecorder::SessionRecorder(const std::string& path, const SessionHeader& header)
    : path_(path), header_(SessionHeaderText(header)) {
  // A file of its own, in the session's place from the start: another program recording to the
  // same name replaces it whole, never writes into it, and what is written of it so far is a
  // session cut short at every moment.
  const int fd = pc::PublishFile(path);
  const int error = errno;
  if (fd >= 0) file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot write the session " + path + ": " + pc::WriteProblem(error));
  }
  writer_ = std::thread([this] { Write(); });
}

SessionRecorder::~SessionRecorder() {
  if (!finished_) Finish(last_, EndReason::Fault);
}

void SessionRecorder::Add(const SessionEvent& event) {
  const std::lock_guard lock(mutex_);
  last_ = event.at;
  pending_.push_back(event);
}

void SessionRecorder::Write() {
  std::string lines = std::move(header_);
  std::vector<SessionEvent> events;
  std::unique_lock lock(mutex_);
  while (true) {
    if (lines.empty()) wake_.wait_for(lock, kWriteEvery, [this] { return closing_; });
    events.swap(pending_);
    const bool last = closing_;
    lock.unlock();
    for (const SessionEvent& e : events) lines += SessionEventLine(e);
    events.clear();
    if (!lines.empty() && std::fwrite(lines.data(), 1, lines.size(), file_) != lines.size()) {
      failed_ = true;
    }
    if (std::fflush(file_) != 0) failed_ = true;
    lines.clear();
    lock.lock();
    if (last && pending_.empty()) return;
  }
}

bool SessionRecorder::Finish(Stamp at, EndReason reason, int exitCode) {
  if (finished_) return !failed_;
  finished_ = true;
  SessionEvent end;
  end.at = std::max(at, last_);
  end.kind = EventKind::End;
  end.reason = reason;
  end.exitCode = exitCode;
  {
    const std::lock_guard lock(mutex_);
    pending_.push_back(end);
    closing_ = true;
  }
  wake_.notify_one();
  writer_.join();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  if (failed_) std::fprintf(stderr, "trompelino: cannot write the session %s\n", path_.c_str());
  return !failed_;
}

}  // namespace host
