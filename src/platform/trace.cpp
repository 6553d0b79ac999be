#include "platform/trace.h"

namespace {
TraceSink sink = nullptr;
}

void SetTraceSink(TraceSink s) {
  sink = s;
}
bool TraceEnabled() {
  return sink != nullptr;
}
void TraceLine(std::string_view line) {
  if (sink != nullptr) sink(line);
}
