// The game's frame trace, for replays and bug reports. The script runner sets the sink; with
// none set the game formats nothing.
#pragma once

#include <cstdint>
#include <string_view>

using TraceSink = void (*)(std::string_view line);

void SetTraceSink(TraceSink sink);
// A second sink beside the first, each line going to both: the tally of a session's outcome.
void SetTraceTally(TraceSink tally);
bool TraceEnabled();
// One line, without its line break.
void TraceLine(std::string_view line);
// The machine time a trace line gives, in whole milliseconds.
uint64_t TraceMilliseconds();
