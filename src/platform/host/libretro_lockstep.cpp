/*
 * Runs the blocking program on its own thread, one refresh for each RunFrame call. programTurn_,
 * guarded by the mutex, says which side may run: RunFrame sets it and waits, and Idle gives it
 * back through HandBack once the clock reaches the frame's end. Main gives it back a last time
 * when the program ends, after storing the result in end_.
 */
#include "platform/host/libretro_lockstep.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/host/input.h"

namespace host {

Lockstep::Lockstep(std::function<void()> deliver, std::function<void(std::string_view)> console)
    : deliver_(std::move(deliver)), console_(std::move(console)) {}

Lockstep::~Lockstep() {
  Stop();
}

void Lockstep::Begin(void (*program)(), SessionRecorder* recorder, std::ofstream* trace) {
  program_ = program;
  recorder_ = recorder;
  trace_ = trace;
}

bool Lockstep::RunFrame() {
  if (end_) return false;
  // Rounds the frame's start up to a whole millisecond: 0 stays 0, 14286 becomes 15000. That is at
  // most 999 us later, so it falls before the frame's end.
  inputAt_ = (frameEnd_ + 999) / 1000 * 1000;
  inputDue_ = true;
  frameEnd_ += pc::kRefreshUs;
  std::unique_lock lock(mutex_);
  programTurn_ = true;
  if (!thread_.joinable()) {
    thread_ = std::thread(&Lockstep::Main, this);
  } else {
    turn_.notify_all();
  }
  turn_.wait(lock, [this] { return !programTurn_; });
  return !end_;
}

void Lockstep::Stop() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    if (!end_) {
      // The program is waiting in HandBack; it wakes, sees the flag and unwinds by exception, and
      // Main then returns the turn.
      stopping_ = true;
      programTurn_ = true;
      turn_.notify_all();
      turn_.wait(lock, [this] { return !programTurn_; });
    }
  }
  thread_.join();
}

void Lockstep::HandBack() {
  std::unique_lock lock(mutex_);
  programTurn_ = false;
  turn_.notify_all();
  turn_.wait(lock, [this] { return programTurn_; });
}

void Lockstep::Main() {
  {
    // The frontend's side holds the mutex until it waits: the program starts after that.
    std::unique_lock lock(mutex_);
  }
  RunEnd end;
  try {
    end = RunOnHost(*this, program_, recorder_, trace_);
  } catch (const std::exception& error) {
    end.how = RunEnd::How::Fault;
    end.fault = error.what();
  } catch (...) {
    end.how = RunEnd::How::Fault;
    end.fault = "an unexpected failure";
  }
  // end_ is set before the turn passes, so RunFrame sees the ending as soon as it wakes.
  std::unique_lock lock(mutex_);
  end_ = end;
  programTurn_ = false;
  turn_.notify_all();
}

void Lockstep::Idle(uint64_t until) {
  IdlePoint();
  const uint64_t clock = pc::Clock();
  if (clock >= frameEnd_) {
    HandBack();
    // Stopped in order: what the program wrote is kept whole, as if it had ended.
    if (stopping_) throw StopProgram{};
  }
  if (inputDue_ && clock >= inputAt_) {
    inputDue_ = false;
    deliver_();
  }
  // The clock stops at whichever comes first, so neither the frame's end nor the input time is
  // jumped over, even in a long wait.
  uint64_t to = std::min(until, frameEnd_);
  if (inputDue_) to = std::min(to, inputAt_);
  pc::AdvanceClock(to);
}

void Lockstep::ConsoleOutput(std::string_view bytes) {
  console_(bytes);
}

}  // namespace host
