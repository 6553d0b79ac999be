#include "host/libretro/libretro_lockstep.h"

#include <boost/context/protected_fixedsize_stack.hpp>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "host/shared/input_layer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace host {
namespace {

// Ample for the program, whose deepest call chain is a few screens deep, also with the
// sanitizers' larger frames; the pages are only taken as they are touched.
constexpr size_t kStackBytes = 8 << 20;

// What AddressSanitizer is told of a switch; without it the switches need no word.
void StartSwitch([[maybe_unused]] void** keep, [[maybe_unused]] const void* bottom,
                 [[maybe_unused]] size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_start_switch_fiber(keep, bottom, size);
#endif
}
// The program's last frames never return: what the sanitizer marked of them is forgotten before
// the stack is given back, and on a new one (which may lie where an earlier one did).
void ForgetStack([[maybe_unused]] void* stack, [[maybe_unused]] size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(stack, size);
#endif
}
void FinishSwitch([[maybe_unused]] void* kept, [[maybe_unused]] const void** bottom,
                  [[maybe_unused]] size_t* size) {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_finish_switch_fiber(kept, bottom, size);
#endif
}

}  // namespace

// Boost's stack with a page that cannot be touched beyond its end, so that an overflow faults
// instead of writing memory beyond; its bounds are kept for the sanitizer's switches.
class Lockstep::Stack {
 public:
  explicit Stack(Lockstep& owner) : owner_(owner) {}
  boost::context::stack_context allocate() {
    boost::context::stack_context stack = guarded_.allocate();
    owner_.programBottom_ = static_cast<char*>(stack.sp) - stack.size;
    owner_.programSize_ = stack.size;
    ForgetStack(static_cast<char*>(stack.sp) - stack.size, stack.size);
    return stack;
  }
  void deallocate(boost::context::stack_context& stack) noexcept {
    ForgetStack(static_cast<char*>(stack.sp) - stack.size, stack.size);
    guarded_.deallocate(stack);
  }

 private:
  Lockstep& owner_;
  boost::context::protected_fixedsize_stack guarded_{kStackBytes};
};

Lockstep::Lockstep(std::function<void()> deliver, std::function<void(std::string_view)> console)
    : deliver_(std::move(deliver)), console_(std::move(console)) {}

Lockstep::~Lockstep() {
  // Run to its end, the program's fiber is never destroyed while it waits.
  Stop();
}

void Lockstep::Begin(void (*program)(), SessionRecorder* recorder, std::ofstream* trace) {
  programEntry_ = program;
  recorder_ = recorder;
  trace_ = trace;
}

void Lockstep::ToProgram() {
  StartSwitch(&frontendFake_, programBottom_, programSize_);
  program_ = std::move(program_).resume();
  FinishSwitch(frontendFake_, nullptr, nullptr);
}

void Lockstep::ToFrontend() {
  StartSwitch(&programFake_, frontendBottom_, frontendSize_);
  frontend_ = std::move(frontend_).resume();
  FinishSwitch(programFake_, &frontendBottom_, &frontendSize_);
}

bool Lockstep::RunFrame() {
  if (end_) return false;
  inputAt_ = (frameEnd_ + 999) / 1000 * 1000;
  inputDue_ = true;
  frameEnd_ += pc::kRefreshUs;
  if (!started_) {
    program_ = boost::context::fiber(
        std::allocator_arg, Stack(*this),
        [this](boost::context::fiber&& frontend) { return Main(std::move(frontend)); });
    started_ = true;
  }
  ToProgram();
  return !end_;
}

void Lockstep::Stop() {
  if (!started_ || end_) return;
  stopping_ = true;
  ToProgram();
}

boost::context::fiber Lockstep::Main(boost::context::fiber&& frontend) {
  frontend_ = std::move(frontend);
  FinishSwitch(nullptr, &frontendBottom_, &frontendSize_);
  RunEnd end;
  try {
    end = RunOnHost(*this, programEntry_, recorder_, trace_);
  } catch (const std::exception& error) {
    end.how = RunEnd::How::Fault;
    end.fault = error.what();
  } catch (...) {
    end.how = RunEnd::How::Fault;
    end.fault = "an unexpected failure";
  }
  end_ = end;
  // The program's side never runs again: its stack is given up, nothing of it kept.
  StartSwitch(nullptr, frontendBottom_, frontendSize_);
  return std::move(frontend_);
}

void Lockstep::Idle(uint64_t until) {
  IdlePoint();
  const uint64_t clock = pc::Clock();
  if (clock >= frameEnd_) {
    ToFrontend();
    // Stopped in order: what the program wrote is kept whole, as if it had ended.
    if (stopping_) throw StopProgram{};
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
