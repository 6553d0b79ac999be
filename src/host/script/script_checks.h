// The conditions of `until` and `expect`, checked against the machine as it is now.
#pragma once

#include <string>

#include "host/script/script.h"

namespace host {

// What the runner knows of the program: whether it ended, and with which code.
struct ProgramStatus {
  bool ended = false;
  int exitCode = 0;
};

// Why a condition could not be checked: its file cannot be read, or is refused (not a regular
// file, or larger than any file a condition compares with).
struct CheckProblem {
  std::string message;
  bool refused = false;
};

// Called by the runner at an idle point (or after the program ended). Reads a file the condition
// names at its first check and keeps it in the condition; when the file cannot be read, returns
// false with problem set.
bool ConditionHolds(Condition& condition, const ProgramStatus& program, CheckProblem& problem);

// The 25 lines of the text screen, 80 CP437 characters each, each ended by a line feed. Called
// by the runner for `dump text`.
std::string TextScreenLines();

}  // namespace host
