// The core's save states, made by replay. The machine is deterministic on machine time and the
// core gives it input only at each frame's idle point, so where a game is can be told by how it
// began and what came in since: the high scores it started on and every frame's input. A state
// holds these (the input run-length encoded, since most frames are like the one before), with
// what the core itself carries between frames; restoring starts the program afresh and plays
// the frames again without pictures. A state names the program and the data it was played on,
// and is checked whole (its tag, version, length, counts and checksum) before anything is
// restored from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/libretro/libretro_input.h"
#include "host/libretro/libretro_records.h"
#include "host/session/session.h"

namespace host {

constexpr uint32_t kStateVersion = 1;

using DataName = std::array<uint8_t, 32>;

// What names the program and the data a game is played on: its version and the digests of the
// data files it reads (not records.dat, which the state holds, nor where the folders are).
DataName NameOfData(const SessionHeader& header);

// Every frame's input since the program started, encoded as it comes.
class InputLog {
 public:
  void Clear();
  // Called once a frame (count frames of the same input when replaying).
  void Add(const FrameInput& frame, uint64_t count = 1);
  uint64_t Frames() const { return frames_; }
  uint64_t Runs() const { return closedRuns_ + (openCount_ != 0 ? 1 : 0); }
  // The runs, the one still open included, appended to out.
  void AppendTo(std::vector<uint8_t>& out) const;
  size_t Bytes() const;

 private:
  std::vector<uint8_t> closed_;
  uint64_t closedRuns_ = 0;
  FrameInput open_;
  uint64_t openCount_ = 0;
  uint64_t frames_ = 0;
};

// Where the core was, besides the input.
struct StateHead {
  DataName data{};
  std::array<uint8_t, kRecordsBytes> records{};  // records.dat as the program started
  bool started = false;                          // the program had started
  bool ended = false;                            // and had ended
  bool shutdownAsked = false;
  uint64_t frames = 0;  // the frames since it started, each one's input in the log
  ReadCarry carry;
};

// The bytes of the state, and the size to tell the frontend for it: a little more, rounded up,
// so that a frontend that runs a frame between asking and saving still has room.
size_t StateBytes(const InputLog& log);
size_t RoomForState(const InputLog& log);

// The state written into out, size bytes: what follows it is zeros. False, nothing written,
// when it does not fit or head.frames is not the log's.
bool WriteState(const StateHead& head, const InputLog& log, uint8_t* out, size_t size);

// A state read and checked whole: its head, and its runs still encoded.
struct StateView {
  StateHead head;
  const uint8_t* runs = nullptr;
  size_t runBytes = 0;
  uint64_t runCount = 0;
};

// False, with why, for bytes that are not a whole state of this version on the data named data.
bool ReadState(const uint8_t* bytes, size_t size, const DataName& data, StateView& out,
               std::string& why);

// Calls each with each run of a state ReadState accepted, in order: a frame's input and how
// many frames in a row had it.
void ForEachRun(const StateView& view,
                const std::function<void(const FrameInput&, uint64_t)>& each);

}  // namespace host
