// The game's frame trace, for replays and bug reports. The script runner sets the sink; with
// none set the game formats nothing.
#pragma once

#include <cstdint>
#include <string_view>

using TraceSink = void (*)(std::string_view line);

void SetTraceSink(TraceSink sink);
bool TraceEnabled();
// One line, without its line break.
void TraceLine(std::string_view line);
// The machine time a trace line gives, in whole milliseconds.
uint64_t TraceMilliseconds();

// The tally of a session's outcome: called by the game's frame loop once a frame, whether or not
// a trace is written, with the frame number of the game (1 at its first) and its score.
using FrameTally = void (*)(uint32_t frame, int32_t score);
void SetFrameTally(FrameTally tally);
void TallyFrame(uint32_t frame, int32_t score);
