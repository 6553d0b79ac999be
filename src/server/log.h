// The server's account of what it did, one line each on standard error.
#pragma once

#include <string_view>

namespace server {

// Safe from any thread: lines never mix.
void Log(std::string_view line);

}  // namespace server
