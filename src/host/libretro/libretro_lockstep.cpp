#include "host/libretro/libretro_lockstep.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <new>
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

// The coroutine's entry takes no argument: the object starting it is here meanwhile.
Lockstep* starting = nullptr;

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

Lockstep::Lockstep(std::function<void()> deliver, std::function<void(std::string_view)> console)
    : deliver_(std::move(deliver)), console_(std::move(console)) {}

Lockstep::~Lockstep() {
  Stop();
  if (stack_ == nullptr) return;
  ForgetStack(stack_, kStackBytes);
  ::munmap(stack_, kStackBytes);
}

void Lockstep::Begin(void (*program)(), SessionRecorder* recorder, std::ofstream* trace) {
  programEntry_ = program;
  recorder_ = recorder;
  trace_ = trace;
}

void Lockstep::ToProgram() {
  StartSwitch(&frontendFake_, stack_, kStackBytes);
  ::swapcontext(&frontend_, &program_);
  FinishSwitch(frontendFake_, nullptr, nullptr);
}

void Lockstep::ToFrontend(bool finished) {
  // A finished program's stack is given up: nothing of it is kept.
  StartSwitch(finished ? nullptr : &programFake_, frontendBottom_, frontendSize_);
  ::swapcontext(&program_, &frontend_);
  FinishSwitch(programFake_, &frontendBottom_, &frontendSize_);
}

void Lockstep::Entry() {
  Lockstep* self = starting;
  FinishSwitch(nullptr, &self->frontendBottom_, &self->frontendSize_);
  self->Main();
}

bool Lockstep::RunFrame() {
  if (end_) return false;
  inputAt_ = (frameEnd_ + 999) / 1000 * 1000;
  inputDue_ = true;
  frameEnd_ += pc::kRefreshUs;
  if (!started_) {
    void* stack = ::mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) throw std::bad_alloc();
    stack_ = stack;
    ForgetStack(stack_, kStackBytes);
    // An overflow meets a page that cannot be touched instead of memory beyond.
    ::mprotect(stack_, static_cast<size_t>(::sysconf(_SC_PAGESIZE)), PROT_NONE);
    ::getcontext(&program_);
    program_.uc_stack.ss_sp = stack_;
    program_.uc_stack.ss_size = kStackBytes;
    program_.uc_link = nullptr;
    ::makecontext(&program_, &Lockstep::Entry, 0);
    started_ = true;
    starting = this;
  }
  ToProgram();
  return !end_;
}

void Lockstep::Stop() {
  if (!started_ || end_) return;
  stopping_ = true;
  ToProgram();
}

void Lockstep::Main() {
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
  // The program's side never runs again.
  ToFrontend(true);
}

void Lockstep::Idle(uint64_t until) {
  IdlePoint();
  const uint64_t clock = pc::Clock();
  if (clock >= frameEnd_) {
    ToFrontend(false);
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
