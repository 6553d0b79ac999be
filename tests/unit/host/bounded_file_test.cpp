// The runner's whole-file reads: what it cannot hold or would wait on forever is refused.
#include "host/shared/bounded_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

namespace {

TEST(BoundedFile, ReadsSmallRegularFilesAndRefusesTheRest) {
  const std::string dir = testing::TempDir();
  const std::string small = dir + "bounded_small", large = dir + "bounded_large",
                    fifo = dir + "bounded_fifo";
  std::ofstream(small) << "wait 1\n";
  std::ofstream(large) << std::string(11, 'x');
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    host::FileRead result;
    std::string bytes, problem;
  };
  const Case cases[] = {
      {small, host::FileRead::Done, "wait 1\n", ""},
      {large, host::FileRead::Refused, "", large + " is larger than 10 bytes"},
      // Neither a FIFO without a writer nor a device that never ends may hold the runner.
      {fifo, host::FileRead::Refused, "", fifo + " is not a regular file"},
      {"/dev/zero", host::FileRead::Refused, "", "/dev/zero is not a regular file"},
      {dir, host::FileRead::Refused, "", dir + " is not a regular file"},
      {dir + "bounded_missing", host::FileRead::Unreadable, "",
       "cannot read " + dir + "bounded_missing"},
  };
  for (const Case& c : cases) {
    std::string bytes = "old", problem;
    EXPECT_EQ(host::ReadBoundedFile(c.path, 10, bytes, problem), c.result) << c.path;
    EXPECT_EQ(bytes, c.bytes) << c.path;
    EXPECT_EQ(problem, c.problem) << c.path;
  }
  for (const std::string& path : {small, large, fifo}) std::remove(path.c_str());
}

}  // namespace
