// The session file: any bytes are a session or one bad line with its number, and a session
// written out again reads back as the same session.
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/session/session.h"

namespace {

std::string Text(const host::Session& session) {
  return host::SessionText(session);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::Session session;
  host::SessionError error;
  if (!host::ParseSession({reinterpret_cast<const char*>(data), size}, session, error)) {
    if (error.line < 1 || error.message.empty()) std::abort();
    return 0;
  }
  const std::string written = Text(session);
  host::Session again;
  if (!host::ParseSession(written, again, error) || Text(again) != written) std::abort();
  return 0;
}
