#include "platform/host/libretro_lockstep.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/host/input.h"

namespace host {
namespace {

// Thrown out of an idle point to stop the program when the frontend unloads the core.
struct Halt {};

}  // namespace

Lockstep::Lockstep(std::function<void()> deliver, std::function<void(std::string_view)> console)
    : deliver_(std::move(deliver)), console_(std::move(console)) {}

Lockstep::~Lockstep() {
  Stop();
}

bool Lockstep::RunFrame(void (*program)()) {
  if (state_ != ProgramState::Running) return false;
  inputAt_ = (frameEnd_ + 999) / 1000 * 1000;
  inputDue_ = true;
  frameEnd_ += pc::kRefreshUs;
  std::unique_lock lock(mutex_);
  programTurn_ = true;
  if (!thread_.joinable()) {
    thread_ = std::thread(&Lockstep::Main, this, program);
  } else {
    turn_.notify_all();
  }
  turn_.wait(lock, [this] { return !programTurn_; });
  return state_ == ProgramState::Running;
}

void Lockstep::Stop() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    if (state_ == ProgramState::Running) {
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

void Lockstep::Main(void (*program)()) {
  {
    // The frontend's side holds the mutex until it waits: the program starts after that.
    std::unique_lock lock(mutex_);
  }
  ProgramState state = ProgramState::Faulted;
  try {
    program();
    fault_ = "the program returned without ending";
  } catch (const pc::ProgramEnd& end) {
    state = ProgramState::Exited;
    exitCode_ = end.code;
  } catch (const Halt&) {
    state = ProgramState::Halted;
  } catch (const pc::Fault& fault) {
    fault_ = fault.what;
  } catch (const std::exception& error) {
    fault_ = error.what();
  } catch (...) {
    fault_ = "an unexpected failure";
  }
  std::unique_lock lock(mutex_);
  state_ = state;
  programTurn_ = false;
  turn_.notify_all();
}

void Lockstep::Idle(uint64_t until) {
  IdlePoint();
  const uint64_t clock = pc::Clock();
  if (clock >= frameEnd_) {
    HandBack();
    if (stopping_) {
      // Stopped in order: what the program wrote is kept whole, as if it had ended.
      pc::CloseAllFiles();
      throw Halt{};
    }
  }
  if (inputDue_ && clock >= inputAt_) {
    inputDue_ = false;
    deliver_();
  }
  uint64_t to = std::min(until, frameEnd_);
  if (inputDue_) to = std::min(to, inputAt_);
  pc::AdvanceClock(to);
}

void Lockstep::ConsoleOutput(std::string_view bytes) {
  console_(bytes);
}

}  // namespace host
