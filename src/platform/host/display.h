// What the display shows, as both hosts see it: the 320 x 200 frame through the DAC in graphics
// mode, or the 80 x 25 text screen drawn with the 8 x 16 console font (640 x 400), with the
// mouse pointer drawn over it when the driver shows it. Never drawn into video memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/pc.h"

namespace host {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, top row first
};

// A 6-bit DAC component as an 8-bit colour value. Also used by trompelino-tool for the colours of
// the pictures it exports.
uint8_t ExpandDac(uint8_t v);

// Called by the window host when it redraws and by the script runner's `shot`.
Image CaptureDisplay(const pc::DisplayView& view, bool withPointer = true);
// False when the file cannot be written.
bool WritePng(const std::string& path, const Image& image);

}  // namespace host
