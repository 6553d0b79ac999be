// What a host draws over the picture it shows, never into video memory: boxes of console-font
// text (the window's messages, its pause and help, an on-screen keyboard), each a light border
// around a dark plate, placed near the top, in the middle or near the bottom of the frame and
// drawn at the window's own resolution, so that a line of 40 characters fits a frame of 320.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

enum class OverlayPlace : uint8_t { Top, Middle, Bottom };

// The longest line a box shows whole in every frame.
constexpr size_t kOverlayColumns = 40;

// A line of text as lines of at most kOverlayColumns, each broken after the last '/' in its
// second half (a path reads as folders), else after the last '-' or blank there, else at the
// column; a blank at a break is dropped.
std::vector<std::string> WrapOverlayLine(const std::string& line);

struct Overlay {
  std::vector<std::string> lines;  // CP437 characters, one line of the box each
  OverlayPlace place = OverlayPlace::Top;
  // Columns markColumn..markColumn + markCount - 1 of line markLine drawn inverted (the chosen
  // key of an on-screen keyboard); nothing is when markCount is 0.
  int markLine = 0;
  int markColumn = 0;
  int markCount = 0;

  bool operator==(const Overlay&) const = default;
};

// An overlay's pixels at its own size: one shade each, row by row.
enum OverlayShade : uint8_t {
  kOverlayPlate,
  kOverlayBorder,
  kOverlayLetter,
  kOverlayMarkPlate,
  kOverlayMarkLetter
};
struct OverlayPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> shades;
};
OverlayPicture DrawOverlay(const Overlay& overlay);

// Where an overlay of that size goes in a frame at (frameX, frameY), frameWidth x frameHeight
// window pixels: its top left corner and the whole number each of its pixels is scaled by (one
// pixel of the font to as many of the window as keeps 40 columns and 12 lines within the frame,
// at least 1). What does not fit the frame reaches past it; the caller clips.
struct OverlayBox {
  int left = 0;
  int top = 0;
  int scale = 1;
};
OverlayBox PlaceOverlay(const OverlayPicture& picture, OverlayPlace place, int frameX, int frameY,
                        int frameWidth, int frameHeight);

}  // namespace host
