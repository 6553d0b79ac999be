// The runner's script language: any text is either commands or one bad line with its number.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<host::Command> commands;
  host::ScriptError error;
  if (!host::ParseScript(text, commands, error) && (error.line < 1 || error.message.empty())) {
    std::abort();
  }
  return 0;
}
