/*
 * Turns a view of the emulated display into an RGB picture, either by looking each video memory
 * byte up in the DAC colours or by drawing the text cells with the console font. CaptureDisplay
 * picks the path from the video mode, then lays the pointer over the finished picture. Both paths
 * only read the view and fill a fresh Image, so nothing drawn here reaches the machine.
 */
#include "platform/host/display.h"

#include <algorithm>
#include <cstddef>

#include "platform/host/console_font.h"

namespace host {
namespace {

constexpr int kCellWidth = 8, kCellHeight = 16;

// The 16 colours of the colour text mode, as the adapter shows them.
constexpr uint8_t kTextColours[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// The driver's arrow: X outline (black), # body (white); the hot spot is the top left corner.
constexpr int kPointerWidth = 11, kPointerHeight = 17;
constexpr const char* kPointer[kPointerHeight] = {
    "X..........", "XX.........", "X#X........", "X##X.......", "X###X......", "X####X.....",
    "X#####X....", "X######X...", "X#######X..", "X########X.", "X#####XXXXX", "X##X##X....",
    "X#X.X##X...", "XX..X##X...", ".....X##X..", ".....X##X..", "......XX...",
};

// Checks no bounds: callers keep x and y inside the picture. In an image 320 wide, (2, 1) lands at
// byte (320 + 2) * 3 = 966.
void Put(Image& image, int x, int y, const uint8_t rgb[3]) {
  const size_t at =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
  image.rgb[at] = rgb[0];
  image.rgb[at + 1] = rgb[1];
  image.rgb[at + 2] = rgb[2];
}

Image Blank(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  return image;
}

Image Frame(const pc::DisplayView& view) {
  // The 256 colours once, then one look-up a pixel.
  uint8_t colours[pc::kDacBytes];
  for (int k = 0; k < pc::kDacBytes; ++k) colours[k] = ExpandDac(view.dac[k]);
  Image image = Blank(pc::kScreenWidth, pc::kScreenHeight);
  uint8_t* out = image.rgb.data();
  for (int i = 0; i < pc::kVideoBytes; ++i) {
    // A video memory byte of 5 copies bytes 15 to 17 of the table.
    std::copy_n(colours + 3 * view.vram[i], 3, out);
    out += 3;
  }
  return image;
}

Image TextScreen(const pc::DisplayView& view) {
  Image image = Blank(pc::kTextColumns * kCellWidth, pc::kTextRows * kCellHeight);
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      const uint8_t character = view.text[row][column][0], attribute = view.text[row][column][1];
      // The low four bits choose the letter's colour, the next three its background: 0x1E is
      // yellow (14) on blue (1).
      const uint8_t* fg = kTextColours[attribute & 0x0F];
      // Bit 7 is blinking, not a background colour.
      const uint8_t* bg = kTextColours[(attribute >> 4) & 0x07];
      for (int y = 0; y < kCellHeight; ++y) {
        const uint8_t bits = kConsoleFont[character][y];
        for (int x = 0; x < kCellWidth; ++x) {
          // The highest bit of a font row is its leftmost pixel.
          Put(image, column * kCellWidth + x, row * kCellHeight + y,
              (bits & (0x80 >> x)) != 0 ? fg : bg);
        }
      }
    }
  }
  return image;
}

// Drawn over the captured picture, clipped to it; scale 2 on the 640 x 400 text screen.
void DrawPointer(Image& image, const pc::DisplayView& view, int scale) {
  static constexpr uint8_t kBlack[3] = {0, 0, 0}, kWhite[3] = {255, 255, 255};
  const int hotX = view.pointerX * scale, hotY = view.pointerY * scale;
  for (int py = 0; py < kPointerHeight * scale; ++py) {
    for (int px = 0; px < kPointerWidth * scale; ++px) {
      // Dividing by the scale repeats each cell of the shape: at scale 2, px 6 and 7 both read
      // column 3.
      const char c = kPointer[py / scale][px / scale];
      const int x = hotX + px, y = hotY + py;
      // The clipping has to happen here, since Put would write outside the buffer for the part of
      // the arrow past an edge.
      if (c == '.' || x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      Put(image, x, y, c == 'X' ? kBlack : kWhite);
    }
  }
}

}  // namespace

uint8_t ExpandDac(uint8_t v) {
  // Adding 31, about half of 63, rounds to the nearest value: 21 gives 85, 42 gives 170 and 63
  // gives 255. v must not exceed 63: 64 would make 259 and wrap to 3.
  return static_cast<uint8_t>((v * 255 + 31) / 63);
}

Image CaptureDisplay(const pc::DisplayView& view, bool withPointer) {
  const bool graphics = view.mode == pc::kGraphicsMode;
  Image image = graphics ? Frame(view) : TextScreen(view);
  if (withPointer && view.pointerShown) DrawPointer(image, view, graphics ? 1 : 2);
  return image;
}

}  // namespace host
