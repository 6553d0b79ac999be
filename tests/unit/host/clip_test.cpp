// The moving picture of a run: a frame for each picture shown, lasting to the refresh where the
// next one appears, the durations adding up to the run's machine time.
#include "host/shared/clip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "host/script/script_runner.h"
#include "runtime/runerror.h"
#include "runtime/timing.h"

namespace {

// Graphics mode, then a dot drawn after 100 ms, another 35 ms later and a third 0.5 ms after
// that, then a second until the end.
void Program() {
  pc::Regs r;
  r.ax = 0x13;
  pc::VideoInterrupt(r);
  Delay(100);
  pc::VideoMemory()[0] = 1;
  Delay(35);
  pc::VideoMemory()[1] = 2;
  pc::PassTime(500);
  pc::VideoMemory()[2] = 3;
  Delay(1000);
  EndProgram(0);
}

uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + size_t(i)]);
  return v;
}

TEST(Video, FramesLastToTheNextPictureAndAddUpToTheRun) {
  const std::string path = ::testing::TempDir() + "video_test.webp";
  host::RunOptions options;
  options.videoFile = path;
  std::vector<host::Command> commands;
  host::ScriptError error;
  ASSERT_TRUE(host::ParseScript("until exit\n", commands, error));
  std::ostringstream out, err;
  ASSERT_EQ(host::RunScript(commands, "t", options, Program, out, err), host::kScriptDone)
      << err.str();

  std::ifstream in(path, std::ios::binary);
  const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(b.size(), 20u);
  ASSERT_EQ(b.substr(0, 4), "RIFF");
  ASSERT_EQ(b.substr(8, 4), "WEBP");
  EXPECT_EQ(Le(b, 0x18, 3) + 1, 320u);  // the canvas, from the VP8X chunk
  EXPECT_EQ(Le(b, 0x1B, 3) + 1, 200u);
  std::vector<uint32_t> durations;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = Le(b, at + 4, 4);
    if (b.substr(at, 4) == "ANMF") durations.push_back(Le(b, at + 8 + 12, 3));
    at += 8 + size + (size & 1);
  }
  // The text screen at 0, graphics from 0 on (no refresh between), the first dot from the
  // refresh after 100 ms, the second from the one after 135 ms; the third comes in the same
  // refresh and is shown with it, to the end at 1135.5 ms.
  EXPECT_EQ(durations, (std::vector<uint32_t>{100, 43, 993})) << out.str();
  std::remove(path.c_str());
}

}  // namespace
