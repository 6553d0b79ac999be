#include "fonts.h"

#include <stdexcept>
#include <string>

#include "canvas.h"
#include "trompe_palette.h"

namespace assets {
namespace {

// Appends one glyph as a record of record_size bytes.
void AddRecord(std::vector<uint8_t>& file, const Canvas& glyph, size_t record_size) {
  std::vector<uint8_t> bytes = SpriteFile(glyph);
  if (bytes.size() > record_size) throw std::logic_error("glyph larger than its record");
  bytes.resize(record_size, 0);
  file.insert(file.end(), bytes.begin(), bytes.end());
}

// Glyphs rasterised from DejaVu Sans Bold, ringed in near-black so they read over any screen:
// capitals cap rows high from row 1 of a w x h cell, the comma's tail below them.
std::vector<uint8_t> RasterFont(const Typefaces& type, int w, int h, float cap, size_t record_size,
                                const Ramp& face) {
  const TrompeColours& t = Trompe();
  std::vector<uint8_t> file;
  for (const char ch : kGlyphOrder) {
    Canvas glyph(w, h);
    if (ch != ' ') {
      const Mask m = type.Render(Face::kBold, std::string(1, ch), cap, w - 2);
      const LetterStyle s{.face = face, .top = 1.0f, .bottom = 0.5f, .outline = t.ink};
      const int top = 1 + static_cast<int>(cap) - m.baseline;
      DrawLettering(glyph, m, (w - m.width) / 2, top, s);
    }
    AddRecord(file, glyph, record_size);
  }
  return file;
}

// The small font is drawn by hand: at seven rows no outline font keeps its shapes.
constexpr const char* kSmallGlyphs[39][7] = {
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},  // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},  // 1
    {".###.", "#...#", "....#", "..##.", ".#...", "#....", "#####"},  // 2
    {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."},  // 3
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},  // 4
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},  // 5
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},  // 6
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},  // 7
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},  // 8
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},  // 9
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."},  // B
    {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."},  // C
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},  // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."},  // F
    {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"},  // G
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // H
    {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."},  // I
    {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."},  // J
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},  // K
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},  // L
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"},  // M
    {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"},  // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},  // P
    {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"},  // Q
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},  // R
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},  // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // U
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."},  // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."},  // W
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"},  // X
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},  // Y
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"},  // Z
    {".....", ".....", ".....", ".....", ".....", ".....", "....."},  // space
    {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."},  // .
    {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."},  // ,
};

}  // namespace

std::vector<uint8_t> MakeTitleFont(const Typefaces& type) {
  return RasterFont(type, 14, 15, 12.0f, 212, Trompe().gold);
}

std::vector<uint8_t> MakeLargeFont(const Typefaces& type) {
  return RasterFont(type, 18, 18, 15.0f, 326, Trompe().cyan);
}

std::vector<uint8_t> MakeSmallFont() {
  const TrompeColours& t = Trompe();
  std::vector<uint8_t> file;
  for (const auto& rows : kSmallGlyphs) {
    // Five columns of letter and one of shadow, which with the seventh pixel of the advance
    // leaves a clear gap between letters.
    Canvas glyph(6, 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 5; ++x)
        if (rows[y][x] == '#') {
          if (!glyph.At(x + 1, y + 1)) glyph.Set(x + 1, y + 1, t.ink);
          glyph.Set(x, y, t.cream.At(1.0f - 0.07f * static_cast<float>(y)));
        }
    AddRecord(file, glyph, 44);
  }
  return file;
}

}  // namespace assets
