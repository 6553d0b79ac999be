// The program run one refresh at a time for a frontend that calls the core once a frame. The
// program is a blocking procedure that calls its host at idle points, so it runs on a thread of
// its own, and the two sides hand control to each other strictly: while the program runs, the
// frontend's call waits, and while the frontend runs, the program waits inside its idle point.
// A mutex and a condition variable pass the turn, so nothing races and nothing spins, and the
// machine's state is only ever touched by the side that has the turn.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/host/launch.h"
#include "platform/pc/pc.h"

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

  // Called by the frontend's side once, the machine started: what the first frame runs, on the
  // program's thread, through RunOnHost (recorder and trace may be nullptr).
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
  void Main();
  // Called on the program's side: the turn goes to the frontend until its next frame.
  void HandBack();

  std::function<void()> deliver_;
  std::function<void(std::string_view)> console_;
  std::mutex mutex_;
  std::condition_variable turn_;
  bool programTurn_ = false;
  bool stopping_ = false;
  uint64_t frameEnd_ = 0;  // machine time at which the frame ends
  uint64_t inputAt_ = 0;   // and at which its input goes in
  bool inputDue_ = false;
  void (*program_)() = nullptr;
  SessionRecorder* recorder_ = nullptr;
  std::ofstream* trace_ = nullptr;
  std::optional<RunEnd> end_;
  std::thread thread_;
};

}  // namespace host
