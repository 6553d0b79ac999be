// The core's picture: what the display shows, as the window shows it (the frame through the DAC,
// or the text screen in the console font, and the pointer over it when the driver shows it and
// the player wants it), in the 32-bit XRGB pixels frontends take. Only the rows that changed
// since the last picture are converted again (the machine counts when each row of video memory
// last changed): in a game most of the frame stands still. A fade's step, which changes the
// colours alone, rewrites only the pixels whose colour it changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/pc.h"

namespace host {

class CoreVideo {
 public:
  // Called after each frame: true when the picture differs from the last one made, which Pixels
  // then holds; false when the frontend may show the last one again.
  bool Update(const pc::DisplayView& view, bool withPointer);
  const uint32_t* Pixels() const { return pixels_.data(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // For tests: the scans of changed rows that any processor has, also on one with wider ones
  // (AVX-512), which are otherwise used.
  static void PortableScansOnly(bool portable);

 private:
  void Recolour(const uint32_t xrgb[256]);

  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> text_;   // the text screen drawn, as indices of its colours
  std::vector<uint8_t> shown_;  // the indices the pixels were made from
  uint32_t xrgb_[256] = {};     // the colours they were made with
  // The places of shown_ grouped by colour: those of colour c from colourStart_[c] on. Made at
  // the first fade's step after video memory changed.
  std::vector<uint16_t> byColour_;
  std::array<uint32_t, 257> colourStart_ = {};
  bool byColourMade_ = false;
  uint8_t dac_[pc::kDacBytes] = {};  // the DAC they were made from
  uint8_t mode_ = 0;
  int width_ = 0, height_ = 0;
  int pointerTop_ = 0, pointerBottom_ = 0;  // the rows the pointer was drawn over
  uint64_t changes_ = 0;
  bool pointer_ = false;
  bool made_ = false;
};

}  // namespace host
