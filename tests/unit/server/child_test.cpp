// A child run within its bounds: what it is given, what is kept of its output, and each way it
// can end, its whole process group killed when its time is up.
#include "server/child.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "temp_folder.h"

namespace server {
namespace {

ChildResult Shell(const std::string& script, const std::string& folder, ChildLimits limits = {}) {
  return RunChild("/bin/sh", {"-c", script}, folder, limits);
}

TEST(ChildTest, EachWayAChildEnds) {
  const TempFolder folder;
  const std::string here = folder.Path().string();
  ChildLimits tight;
  tight.cpuSeconds = 1;
  tight.fileBytes = 1000;
  tight.outputBytes = 1000;
  struct Case {
    const char* script;
    ChildResult::How how;
    int status;
    std::string out, err;
    int orStatus = -1;  // the other status it may end with
  } cases[] = {
      {"echo out; echo err >&2; exit 7", ChildResult::How::Exited, 7, "out\n", "err\n"},
      {"kill -TERM $$", ChildResult::How::Signalled, SIGTERM, "", ""},
      {"cat; echo end", ChildResult::How::Exited, 0, "end\n", ""},  // nothing to read
      {"pwd; echo $HOME $TMPDIR", ChildResult::How::Exited, 0,
       here + "\n" + here + " " + here + "\n", ""},
      {"head -c 3000000 /dev/zero | tr '\\0' x", ChildResult::How::Exited, 0,
       std::string(1000, 'x'), ""},
      {"exec head -c 2000 /dev/zero > big", ChildResult::How::Signalled, SIGXFSZ, "", ""},
      // At its limit the kernel warns, or with the hard limit at the same second kills.
      {"while :; do :; done", ChildResult::How::Signalled, SIGXCPU, "", "", SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ChildResult r = Shell(c.script, here, tight);
    EXPECT_EQ(r.how, c.how);
    if (r.status != c.orStatus) {
      EXPECT_EQ(r.status, c.status);
    }
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  const ChildResult missing = RunChild("/nonexistent/runner", {}, here, {});
  EXPECT_EQ(missing.how, ChildResult::How::Exited);
  EXPECT_EQ(missing.status, 127);
}

// Running, or not yet reaped by whoever inherited it.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string id, name, state;
  return stat >> id >> name >> state && state != "Z";
}

TEST(ChildTest, OutOfTimeTheWholeGroupIsKilled) {
  const TempFolder folder;
  ChildLimits limits;
  limits.realSeconds = 1;
  const ChildResult r = Shell("sleep 60 & echo $! > pid; sleep 60", folder.Path().string(), limits);
  EXPECT_EQ(r.how, ChildResult::How::TimedOut);
  pid_t left = 0;
  std::ifstream(folder.Path() / "pid") >> left;
  ASSERT_GT(left, 0);
  for (int i = 0; i < 200 && Running(left); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(Running(left)) << "the child's own child still runs";
}

}  // namespace
}  // namespace server
