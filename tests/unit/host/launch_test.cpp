// One run on a host, as every host's main makes it: how it ended, where its session ends, and
// that nothing stays attached after it.
#include "host/shared/launch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "host/session/session.h"
#include "host/session/session_recorder.h"
#include "host/shared/input_layer.h"
#include "machine_fixture.h"
#include "runtime/runerror.h"
#include "runtime/timing.h"
#include "runtime/trace.h"

namespace {

// A key at 5 ms, then at 10 ms whatever the case asks of the host.
class EndingHost final : public pc::Host {
 public:
  explicit EndingHost(std::function<void()> at10) : at10_(std::move(at10)) {}
  void Idle(uint64_t until) override {
    host::IdlePoint();
    const uint64_t now = pc::Clock();
    if (now == 5000 && !keyed_) {
      keyed_ = true;
      host::Keystroke('a', 0x1E);
    }
    if (now >= 10000) at10_();
    pc::AdvanceClock(std::min<uint64_t>(until, now < 5000 ? 5000 : 10000));
    if (pc::Clock() == now) pc::AdvanceClock(until);
  }
  void ConsoleOutput(std::string_view) override {}

 private:
  std::function<void()> at10_;
  bool keyed_ = false;
};

// Writes into a file it never closes, then waits a millisecond at a time.
void Waiting() {
  int handle = 0;
  pc::FileOpen("out.dat", true, handle);
  uint32_t put = 0;
  pc::FileWrite(handle, "kept", 4, put);
  for (int i = 0; i < 30; ++i) Delay(1);
  EndProgram(3);
}

void Returning() {
  Delay(1);
}

class Launch : public testing_support::MachineTest {};

TEST_F(Launch, EachEndIsReportedAndEndsTheSessionWhereTheRunEnded) {
  struct Case {
    const char* name;
    std::function<void()> at10;
    void (*program)();
    bool stoppedByHost;
    host::RunEnd::How how;
    int code;
    host::EndReason reason;
    uint64_t endUs;
  };
  const Case cases[] = {
      {"stopped", [] { throw host::StopProgram{}; }, Waiting, false, host::RunEnd::How::Stopped, 0,
       host::EndReason::Closed, 10000},
      // As the window ends a run when it closes: at the idle point, not at the last input.
      {"closed", [] { pc::Terminate(0); }, Waiting, true, host::RunEnd::How::Stopped, 0,
       host::EndReason::Closed, 10000},
      {"exit", [] {}, Waiting, false, host::RunEnd::How::Exit, 3, host::EndReason::Exit, 30000},
      {"returned", [] {}, Returning, false, host::RunEnd::How::Fault, 0, host::EndReason::Fault,
       1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("out.dat", "....");
    host::StartMachine({});
    EndingHost ending(c.at10);
    host::RunEnd end;
    {
      host::SessionHeader header;
      header.program = "test";
      header.heapLimit = pc::kDefaultHeapLimit;
      host::SessionRecorder recorder("run.rec", header);
      std::ofstream trace("run.trace");
      end = host::RunOnHost(ending, c.program, &recorder, &trace, [&] { return c.stoppedByHost; });
      EXPECT_FALSE(TraceEnabled());
    }
    EXPECT_EQ(end.how, c.how);
    EXPECT_EQ(end.code, c.code);
    EXPECT_TRUE(end.sessionWritten);
    if (c.how == host::RunEnd::How::Fault) {
      EXPECT_EQ(end.fault, "the program returned without ending");
    } else {
      // Closed whole, by the program's end or by the stop.
      const std::vector<uint8_t> out = ReadFile("out.dat");
      EXPECT_EQ(std::string(out.begin(), out.end()), "kept");
    }
    std::ifstream in("run.rec", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    host::Session session;
    host::SessionError error;
    ASSERT_TRUE(host::ParseSession(bytes, session, error)) << error.message;
    const host::SessionEvent& last = session.events.back();
    EXPECT_EQ(last.reason, c.reason);
    EXPECT_EQ(last.at.us, c.endUs);
    EXPECT_EQ(last.exitCode, c.reason == host::EndReason::Exit ? c.code : 0);

    // Nothing stays attached: time passes without the host, input is recorded nowhere.
    const uint64_t clock = pc::Clock();
    pc::PassTime(1000);
    EXPECT_EQ(pc::Clock(), clock + 1000);
    EXPECT_EQ(host::CurrentStamp().us, 0u);
  }
}

}  // namespace
