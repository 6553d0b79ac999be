#include "platform/trace.h"

#include "platform/pc/pc.h"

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

uint64_t TraceMilliseconds() {
  return pc::Clock() / 1000;
}
