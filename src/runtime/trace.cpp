/*
 * Forwards trace lines and frame tallies to two independent callbacks; TraceEnabled looks at the
 * sink alone, so a tally by itself leaves tracing off.
 */
#include "runtime/trace.h"

#include "pc/pc.h"

namespace {
TraceSink sink = nullptr;
FrameTally tally = nullptr;
}  // namespace

void SetTraceSink(TraceSink s) {
  sink = s;
}
bool TraceEnabled() {
  return sink != nullptr;
}
void TraceLine(std::string_view line) {
  if (sink != nullptr) sink(line);
}
void SetFrameTally(FrameTally t) {
  tally = t;
}
void TallyFrame(uint32_t frame, int32_t score) {
  if (tally != nullptr) tally(frame, score);
}

uint64_t TraceMilliseconds() {
  return pc::Clock() / 1000;
}
