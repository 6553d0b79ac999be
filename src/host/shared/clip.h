// A moving picture of what the display shows: one frame for each refresh of machine time (70 a
// second), as an animated WebP. Each frame lasts until the next refresh whose picture differs, so
// the total duration is the run's machine time to the millisecond, and the encoder stores only
// the part of a frame that changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WebPAnimEncoder;

namespace host {

class Video {
 public:
  // Called by a host before the program starts, for the machine time from fromUs to toUs (the
  // end of the run, at the latest). Throws std::runtime_error when the encoder cannot be set up.
  Video(std::string path, uint64_t fromUs, uint64_t toUs);
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // Called by the host at an idle point when machine time is about to pass from `from` to `to`:
  // the display as it is now is what every refresh in between shows.
  void Pass(uint64_t from, uint64_t to);
  // The run ended at machine time `end`: the file is written. False (with the reason in problem)
  // when the picture cannot be encoded or written.
  bool Finish(uint64_t end, std::string& problem);

 private:
  std::string path_;
  uint64_t fromUs_, toUs_;
  WebPAnimEncoder* encoder_ = nullptr;
  uint64_t nextFrame_ = 0;  // the number of the next refresh to show
  bool shown_ = false;      // a frame was added
  uint64_t shownChanges_ = 0;
  std::vector<uint8_t> last_;  // the frame last added, RGB
  bool failed_ = false;
};

}  // namespace host
