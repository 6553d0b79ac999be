#include "host/session/session_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "host/disk/file_writes.h"

namespace host {

SessionRecorder::SessionRecorder(const std::string& path, const SessionHeader& header,
                                 Writing writing)
    : path_(path), writing_(writing) {
  // A file of its own, in the session's place from the start: another program recording to the
  // same name replaces it whole, never writes into it, and what is written of it so far is a
  // session cut short at every moment.
  const int fd = host::PublishFile(path);
  const int error = errno;
  if (fd >= 0) file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot write the session " + path + ": " + host::WriteProblem(error));
  }
  const std::string text = SessionWriter::Header(header);
  if (writing_ == Writing::ByHost) written_ = text;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

SessionRecorder::~SessionRecorder() {
  if (!finished_) Finish(last_, EndReason::Fault);
}

// Called with the lock held.
void SessionRecorder::Wake() {
  if (writing_ == Writing::OnThread && !thread_.joinable()) {
    thread_ = std::thread([this] { Write(); });
  }
}

void SessionRecorder::Add(const SessionEvent& event) {
  const std::lock_guard lock(mutex_);
  if (finished_) return;
  last_ = event.at;
  if (event.kind == EventKind::Move && !pending_.empty() &&
      pending_.back().kind == EventKind::Move && pending_.back().at == event.at) {
    pending_.back() = event;
    return;
  }
  pending_.push_back(event);
  Wake();
}

void SessionRecorder::Add(RecordsStart records) {
  const std::lock_guard lock(mutex_);
  if (finished_ || records_.opened) return;
  records_ = std::move(records);
  records_.opened = true;
  last_ = std::max(last_, records_.at);
  SessionEvent mark;
  mark.at = records_.at;
  mark.kind = EventKind::End;
  pending_.push_back(mark);
  Wake();
}

void SessionRecorder::Pack(const std::vector<SessionEvent>& events, std::string& lines) {
  for (const SessionEvent& e : events) {
    // records_ is set before its mark and never changes after.
    if (e.kind == EventKind::End) {
      writer_.Add(records_, lines);
    } else {
      writer_.Add(e, lines);
    }
  }
}

void SessionRecorder::Put(const std::vector<SessionEvent>& events, bool last) {
  std::string lines;
  Pack(events, lines);
  if (!last) writer_.Flush(lines);
  if (writing_ == Writing::ByHost) written_ += lines;
  if (!lines.empty() && std::fwrite(lines.data(), 1, lines.size(), file_) != lines.size()) {
    failed_ = true;
  }
  if (std::fflush(file_) != 0) failed_ = true;
}

void SessionRecorder::Write() {
  std::vector<SessionEvent> events;
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait_for(lock, kWriteEvery, [this] { return closing_; });
    events.swap(pending_);
    const bool last = closing_;
    lock.unlock();
    Put(events, last);
    events.clear();
    lock.lock();
    if (last && pending_.empty()) return;
  }
}

void SessionRecorder::WriteWaiting() {
  std::vector<SessionEvent> events;
  {
    const std::lock_guard lock(mutex_);
    if (writing_ != Writing::ByHost || finished_ || pending_.empty()) return;
    events.swap(pending_);
  }
  Put(events, false);
}

std::string SessionRecorder::Snapshot(Stamp at, const SessionOutcome& outcome) {
  WriteWaiting();
  SessionWriter writer = writer_;
  SessionEvent end;
  end.at = std::max(at, last_);
  end.kind = EventKind::End;
  end.reason = EndReason::Closed;
  std::string text = written_;
  writer.End(end, outcome, text);
  return text;
}

bool SessionRecorder::RecordsOpened() {
  const std::lock_guard lock(mutex_);
  return records_.opened;
}

bool SessionRecorder::Finish(Stamp at, EndReason reason, int exitCode) {
  bool recordsOpened = false;
  {
    const std::lock_guard lock(mutex_);
    if (finished_) return !failed_;
    finished_ = true;
    recordsOpened = records_.opened;
  }
  // No input comes any more, and what the outcome reads is not the run's own open.
  const SessionOutcome outcome = outcome_ ? outcome_(recordsOpened) : SessionOutcome{};
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  // What the thread left over (or all of it, when no event came), then the end.
  std::string lines;
  Pack(pending_, lines);
  pending_.clear();
  SessionEvent end;
  end.at = std::max(at, last_);
  end.kind = EventKind::End;
  end.reason = reason;
  end.exitCode = exitCode;
  writer_.End(end, outcome, lines);
  if (std::fwrite(lines.data(), 1, lines.size(), file_) != lines.size()) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  if (failed_) std::fprintf(stderr, "trompelino: cannot write the session %s\n", path_.c_str());
  return !failed_;
}

}  // namespace host
