// What every fuzz target shares: a machine powered on in a folder of its own, the input written
// there as the file the loader reads, and a host that lets time pass and answers every wait for
// a key with Enter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace fuzz {

// Called by a target for each input: writes the bytes as the file `name` in the fuzzing folder
// (made at the first call and the current directory from then on), powers the machine on and
// runs body. A run-time error report ends body as it ends the program. A fault of the program,
// or a body that returns with emulated heap still held, aborts, so the fuzzer keeps the input.
void RunWithFile(std::string_view name, const uint8_t* data, size_t size,
                 const std::function<void()>& body);

// A file some body needs beside the input, written before the first input is run.
void WriteFile(std::string_view name, std::string_view bytes);

}  // namespace fuzz
