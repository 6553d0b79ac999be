// The program run one refresh at a time for a frontend that calls the core once a frame. The
// program is a blocking procedure that calls its host at idle points, so it runs as a coroutine
// on a stack of its own (a Boost.Context fiber): retro_run switches to it, and its idle point
// switches back once machine time has reached the end of the refresh. Only one side ever runs,
// on the frontend's own thread, so nothing races, nothing spins, and a switch is a few
// instructions in the process (no system call, as a ucontext's signal mask would make). The
// switches tell AddressSanitizer which stack is in use, as its fiber interface asks, so the
// sanitized build checks the program's stack as any other.
#pragma once

#include <boost/context/fiber.hpp>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>

#include "host/shared/launch.h"
#include "pc/pc.h"

namespace host {

class SessionRecorder;

class Lockstep final : public pc::Host {
 public:
  // deliver is called on the program's side, once a refresh, at the first idle point on or
  // after the refresh's first whole millisecond, as the runner's commands come after a wait of
  // whole milliseconds; console gets what the program writes to its standard output.
  Lockstep(std::function<void()> deliver, std::function<void(std::string_view)> console);
  ~Lockstep() override;
  Lockstep(const Lockstep&) = delete;
  Lockstep& operator=(const Lockstep&) = delete;

  // Called by the frontend's side once, the machine started: what the first frame runs,
  // through RunOnHost (recorder and trace may be nullptr).
  void Begin(void (*program)(), SessionRecorder* recorder, std::ofstream* trace);
  // Called by the frontend's side once a frame: the program runs until machine time has
  // advanced by exactly one refresh, or until it ended. Returns whether it runs on.
  bool RunFrame();
  // Called by the frontend's side when the core is unloaded or reset: a program still running
  // is stopped at the idle point it waits in, every file closed with what was written to it.
  void Stop();

  // How the run ended, once RunFrame returned false (a core stopped by Stop: Stopped).
  bool Running() const { return !end_; }
  const RunEnd& End() const { return *end_; }

  void Idle(uint64_t until) override;
  void ConsoleOutput(std::string_view bytes) override;

 private:
  class Stack;
  // The program's side from its first switch to its last.
  boost::context::fiber Main(boost::context::fiber&& frontend);
  // Each side's switch to the other.
  void ToProgram();
  void ToFrontend();

  std::function<void()> deliver_;
  std::function<void(std::string_view)> console_;
  boost::context::fiber frontend_, program_;  // each the other side, while this one runs
  const void* programBottom_ = nullptr;       // the program's stack, with a guard page below
  size_t programSize_ = 0;
  bool started_ = false;
  bool stopping_ = false;
  // What AddressSanitizer keeps of each side's stack while the other runs.
  void* frontendFake_ = nullptr;
  void* programFake_ = nullptr;
  const void* frontendBottom_ = nullptr;
  size_t frontendSize_ = 0;
  uint64_t frameEnd_ = 0;  // machine time at which the frame ends
  uint64_t inputAt_ = 0;   // and at which its input goes in
  bool inputDue_ = false;
  void (*programEntry_)() = nullptr;
  SessionRecorder* recorder_ = nullptr;
  std::ofstream* trace_ = nullptr;
  std::optional<RunEnd> end_;
};

}  // namespace host
