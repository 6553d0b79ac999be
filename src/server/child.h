// A program run as a child with bounds it cannot pass: memory, processor time, real time,
// output and files written. No shell: the arguments go to the program as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace server {

struct ChildLimits {
  uint64_t memoryBytes = 0;  // address space; 0 for none
  unsigned cpuSeconds = 60;
  unsigned realSeconds = 120;
  size_t outputBytes = 1 << 20;  // kept of standard output and of standard error each
  uint64_t fileBytes = 256ull << 20;
};

struct ChildResult {
  enum class How { Exited, Signalled, TimedOut, NotStarted };
  How how = How::NotStarted;
  int status = 0;  // the exit status, or the signal
  std::string out, err;
};

// Runs program with args in folder (its current directory, and its HOME and TMPDIR), standard
// input from /dev/null, in a process group of its own that is killed whole when the real time
// runs out. Blocks until it ended.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& folder, const ChildLimits& limits);

}  // namespace server
