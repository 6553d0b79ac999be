/*
 * Turns lines of text into a bitmap of shades and finds its scale and corner in the window.
 * WrapOverlayLine limits a line's length beforehand; DrawOverlay neither wraps nor clips, so a
 * longer line just widens the picture. The picture is drawn unscaled, and PlaceOverlay works from
 * its size alone.
 */
#include "host/shared/overlay.h"

#include <algorithm>
#include <string_view>

#include "host/shared/console_font.h"

namespace host {
namespace {

constexpr int kGlyphWidth = 8, kGlyphHeight = 16;
// A pixel of border, then plate around the letters.
constexpr int kBorder = 1, kMargin = 5;
// The frame's share of the window left free above a box at the top and below one at the bottom.
constexpr int kEdgeDivisor = 16;

}  // namespace

// Each round cuts one piece from the front, after the last slash in reach, else after the last
// hyphen or space, else at the full width. A break in the first half is passed over, as it would
// leave a short piece. Were the width 40, a slash at 25 would cut at 26 even with a space at 35.
std::vector<std::string> WrapOverlayLine(const std::string& line) {
  std::vector<std::string> lines;
  std::string_view rest = line;
  while (rest.size() > kOverlayColumns) {
    size_t cut = kOverlayColumns;
    const std::string_view head = rest.substr(0, kOverlayColumns);
    for (const char* breaks : {"/", "- "}) {
      const size_t at = head.find_last_of(breaks);
      if (at != std::string_view::npos && at >= kOverlayColumns / 2) {
        cut = at + 1;
        break;
      }
    }
    std::string_view piece = rest.substr(0, cut);
    // The cut still counts this space, so the next piece does not begin with it.
    if (piece.back() == ' ') piece.remove_suffix(1);
    lines.emplace_back(piece);
    rest.remove_prefix(cut);
  }
  // An empty line comes back as one empty piece.
  lines.emplace_back(rest);
  return lines;
}

OverlayPicture DrawOverlay(const Overlay& overlay) {
  size_t columns = 0;
  for (const std::string& line : overlay.lines) columns = std::max(columns, line.size());
  OverlayPicture picture;
  // Two lines, the longer of 10 characters, give 10 * 8 + 10 = 90 by 2 * 16 + 10 = 42 pixels.
  picture.width = static_cast<int>(columns) * kGlyphWidth + 2 * kMargin;
  picture.height = static_cast<int>(overlay.lines.size()) * kGlyphHeight + 2 * kMargin;
  picture.shades.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height),
                        kOverlayPlate);
  auto at = [&](int x, int y) -> uint8_t& {
    return picture.shades[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                          static_cast<size_t>(x)];
  };
  for (size_t n = 0; n < overlay.lines.size(); ++n) {
    const std::string& line = overlay.lines[n];
    const int top = kMargin + static_cast<int>(n) * kGlyphHeight;
    for (size_t c = 0; c < line.size(); ++c) {
      const int column = static_cast<int>(c);
      // Column 3 with a count of 2 marks columns 3 and 4.
      const bool marked = static_cast<int>(n) == overlay.markLine && column >= overlay.markColumn &&
                          column < overlay.markColumn + overlay.markCount;
      const int left = kMargin + column * kGlyphWidth;
      // A plain char may be signed; without the cast a byte above 127 could index before the font.
      const auto& glyph = kConsoleFont[static_cast<uint8_t>(line[c])];
      for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
          // The top bit of a row is its leftmost pixel.
          const bool letter = (glyph[y] & (0x80 >> x)) != 0;
          if (marked) {
            at(left + x, top + y) = letter ? kOverlayMarkLetter : kOverlayMarkPlate;
          } else {
            at(left + x, top + y) = letter ? kOverlayLetter : kOverlayPlate;
          }
        }
      }
    }
  }
  for (int x = 0; x < picture.width; ++x) {
    for (int b = 0; b < kBorder; ++b) {
      at(x, b) = kOverlayBorder;
      at(x, picture.height - 1 - b) = kOverlayBorder;
    }
  }
  for (int y = 0; y < picture.height; ++y) {
    for (int b = 0; b < kBorder; ++b) {
      at(b, y) = kOverlayBorder;
      at(picture.width - 1 - b, y) = kOverlayBorder;
    }
  }
  return picture;
}

OverlayBox PlaceOverlay(const OverlayPicture& picture, OverlayPlace place, int frameX, int frameY,
                        int frameWidth, int frameHeight) {
  OverlayBox box;
  // The scale depends on the frame, not on this picture, so boxes of different sizes get letters
  // of one size. A 1000 by 480 frame gives min(1000 / 330, 480 / 202) = 2.
  box.scale = std::max(1, std::min(frameWidth / (40 * kGlyphWidth + 2 * kMargin),
                                   frameHeight / (12 * kGlyphHeight + 2 * kMargin)));
  const int width = picture.width * box.scale, height = picture.height * box.scale;
  box.left = frameX + (frameWidth - width) / 2;
  switch (place) {
    case OverlayPlace::Top:
      box.top = frameY + frameHeight / kEdgeDivisor;
      break;
    case OverlayPlace::Middle:
      box.top = frameY + (frameHeight - height) / 2;
      break;
    case OverlayPlace::Bottom:
      box.top = frameY + frameHeight - frameHeight / kEdgeDivisor - height;
      break;
  }
  // A box larger than the frame keeps its left and top edges inside and runs over at the right and
  // bottom.
  box.left = std::max(box.left, frameX);
  box.top = std::max(box.top, frameY);
  return box;
}

}  // namespace host
