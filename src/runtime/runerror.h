// The run time's failure report and program end. Called by every service that fails; the place
// names the source file and line of the failing call.
#pragma once

#include <cstdint>
#include <source_location>

// Writes "Runtime error CCC at SSSS:OOOO." and a line break to standard output and ends the
// program with the code as exit code.
[[noreturn]] void RunError(uint16_t code,
                           std::source_location where = std::source_location::current());

// Ends the program with exit code 0 (or the code given).
[[noreturn]] void EndProgram(int code = 0);

constexpr uint16_t kErrorFileNotFound = 2;
constexpr uint16_t kErrorAccessDenied = 5;
constexpr uint16_t kErrorReadPastEnd = 100;
constexpr uint16_t kErrorWriteFailed = 101;
constexpr uint16_t kErrorOutOfMemory = 203;
