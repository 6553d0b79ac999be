// What the display shows, as both hosts see it: the 320 x 200 frame through the DAC in graphics
// mode, or the 80 x 25 text screen drawn with the 8 x 16 console font (640 x 400), with the
// mouse pointer drawn over it when the driver shows it. Never drawn into video memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace host {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, top row first
};

// A 6-bit DAC component as an 8-bit colour value. Also used by trompelino-tool for the colours of
// the pictures it exports.
uint8_t ExpandDac(uint8_t v);

// Called by the window host for screenshots and by the script runner's `shot`.
Image CaptureDisplay(const pc::DisplayView& view, bool withPointer = true);

// The pieces of that picture, for a host that converts only what changed. In graphics mode the
// picture is video memory itself, 320 x 200 indices of the DAC's colours; in text mode it is the
// text screen drawn with the console font, 640 x 400 indices of the 16 text colours, and the
// pointer is drawn twice as large.
constexpr int kTextWidth = pc::kTextColumns * 8, kTextHeight = pc::kTextRows * 16;
// The 256 DAC entries, 6 bits a component, as 8-bit RGB.
void DacColours(const uint8_t* dac, uint8_t colours[256][3]);
// The 16 text colours as 8-bit RGB in entries 0..15; the others black.
void TextColours(uint8_t colours[256][3]);
// kTextWidth x kTextHeight indices into the text colours, top row first.
void DrawTextScreen(const pc::TextRow* text, uint8_t* pixels);
// The pointer's image, its hot spot at (0, 0): 0 where it is transparent, 1 on its black
// outline, 2 on its white body. Drawn over the picture, never into video memory.
constexpr int kPointerWidth = 11, kPointerHeight = 17;
uint8_t PointerPixel(int x, int y);
// False, with errno, when the file cannot be written (ELOOP: a symbolic link in its place). Unless
// replace, only a new file is written (EEXIST when the name is taken).
bool WritePng(const std::string& path, const Image& image, bool replace = true);

}  // namespace host
