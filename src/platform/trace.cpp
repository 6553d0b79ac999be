/*
 * Hands every trace line to a sink and a tally, either of which may be unset, and derives trace
 * time from the machine clock.
 */
#include "platform/trace.h"

#include "platform/pc/pc.h"

namespace {
TraceSink sink = nullptr;
TraceSink tally = nullptr;
}  // namespace

void SetTraceSink(TraceSink s) {
  sink = s;
}
void SetTraceTally(TraceSink t) {
  tally = t;
}
bool TraceEnabled() {
  return sink != nullptr || tally != nullptr;
}
void TraceLine(std::string_view line) {
  if (sink != nullptr) sink(line);
  if (tally != nullptr) tally(line);
}

uint64_t TraceMilliseconds() {
  return pc::Clock() / 1000;
}
