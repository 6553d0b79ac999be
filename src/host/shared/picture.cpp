/*
 * Turns the state of the display into RGB pixels. CaptureDisplay brings both modes to the same
 * form, one index byte a pixel and a table of 256 colours, so that a single loop makes the image
 * of either. The pointer is painted last, into the finished RGB copy, and so reaches neither video
 * memory nor the text buffer.
 */
#include "host/shared/picture.h"

#include <algorithm>
#include <cstddef>

#include "host/shared/console_font.h"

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
constexpr const char* kPointer[kPointerHeight] = {
    "X..........", "XX.........", "X#X........", "X##X.......", "X###X......", "X####X.....",
    "X#####X....", "X######X...", "X#######X..", "X########X.", "X#####XXXXX", "X##X##X....",
    "X#X.X##X...", "XX..X##X...", ".....X##X..", ".....X##X..", "......XX...",
};

// Drawn over the captured picture, clipped to it; scale 2 on the 640 x 400 text screen.
void DrawPointer(Image& image, const pc::DisplayView& view, int scale) {
  // Indexed by what PointerPixel returns; entry 0 only fills the place of the transparent value,
  // which the loop skips.
  static constexpr uint8_t kColours[3][3] = {{0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
  // At scale 2 a pointer at 10 has its hot spot at 20, and px 0 and 1 both read column 0 of the
  // arrow.
  const int hotX = view.pointerX * scale, hotY = view.pointerY * scale;
  for (int py = 0; py < kPointerHeight * scale; ++py) {
    for (int px = 0; px < kPointerWidth * scale; ++px) {
      const uint8_t c = PointerPixel(px / scale, py / scale);
      const int x = hotX + px, y = hotY + py;
      // The arrow hangs to the right of and below its hot spot, so near those edges part of it
      // lies outside the image and must not be written.
      if (c == 0 || x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const auto at = static_cast<size_t>(y * image.width + x) * 3;
      std::copy_n(kColours[c], 3, &image.rgb[at]);
    }
  }
}

}  // namespace

// Adding 31, half of 63, rounds to the nearest value: 0 gives 0, 32 gives 130 and 63 gives 255.
uint8_t ExpandDac(uint8_t v) {
  return static_cast<uint8_t>((v * 255 + 31) / 63);
}

void DacColours(const uint8_t* dac, uint8_t colours[256][3]) {
  // Three bytes an entry: byte 5 is component 2 of colour 1.
  for (int k = 0; k < pc::kDacBytes; ++k) colours[k / 3][k % 3] = ExpandDac(dac[k]);
}

void TextColours(uint8_t colours[256][3]) {
  for (int k = 0; k < 256; ++k) {
    for (int c = 0; c < 3; ++c) colours[k][c] = k < 16 ? kTextColours[k][c] : 0;
  }
}

void DrawTextScreen(const pc::TextRow* text, uint8_t* pixels) {
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      const uint8_t character = text[row][column][0], attribute = text[row][column][1];
      const auto fg = static_cast<uint8_t>(attribute & 0x0F);
      // Bit 7 is blinking, not a background colour.
      const auto bg = static_cast<uint8_t>((attribute >> 4) & 0x07);
      for (int y = 0; y < kCellHeight; ++y) {
        const uint8_t bits = kConsoleFont[character][y];
        uint8_t* out = pixels + (row * kCellHeight + y) * kTextWidth + column * kCellWidth;
        // The font's highest bit is the leftmost pixel of the cell.
        for (int x = 0; x < kCellWidth; ++x) out[x] = (bits & (0x80 >> x)) != 0 ? fg : bg;
      }
    }
  }
}

uint8_t PointerPixel(int x, int y) {
  const char c = kPointer[y][x];
  return c == 'X' ? 1 : c == '#' ? 2 : 0;
}

Image CaptureDisplay(const pc::DisplayView& view, bool withPointer) {
  const bool graphics = view.mode == pc::kGraphicsMode;
  uint8_t colours[256][3];
  std::vector<uint8_t> text;
  Image image;
  const uint8_t* pixels = view.vram;
  if (graphics) {
    DacColours(view.dac, colours);
    image.width = pc::kScreenWidth;
    image.height = pc::kScreenHeight;
  } else {
    TextColours(colours);
    text.resize(static_cast<size_t>(kTextWidth) * kTextHeight);
    DrawTextScreen(view.text, text.data());
    pixels = text.data();
    image.width = kTextWidth;
    image.height = kTextHeight;
  }
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  image.rgb.resize(count * 3);
  // An index is one byte, so it cannot reach past the 256 colours.
  for (size_t i = 0; i < count; ++i) std::copy_n(colours[pixels[i]], 3, &image.rgb[3 * i]);
  if (withPointer && view.pointerShown) DrawPointer(image, view, graphics ? 1 : 2);
  return image;
}

}  // namespace host
