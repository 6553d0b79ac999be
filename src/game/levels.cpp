#include "game/levels.h"

namespace {

constexpr int kLinesPerLevel = 10;

struct Band {
  uint8_t from, to;
};

// Original: the bands are one pixel off the drawn bricks, and the outer ones are wider: the
// ball's centre is tested, and it may reach past the wall's edges.
constexpr Band kColumnBands[10] = {{18, 34},  {35, 50},   {51, 66},   {67, 82},   {83, 98},
                                   {99, 114}, {115, 130}, {131, 146}, {147, 162}, {163, 180}};
constexpr Band kRowBands[8] = {{10, 28}, {29, 36}, {37, 44}, {45, 52},
                               {53, 60}, {61, 68}, {69, 76}, {77, 90}};

// The hardness a brick code starts with; 0 for a character that makes no brick.
uint8_t BrickHardness(char code) {
  switch (code) {
    case 'A':
    case 'C':
    case 'R':
    case 'V':
    case 'M':
    case 'I':
      return 1;
    case 'G':
      return 2;
    case 'N':
      return 3;
    default:
      return 0;
  }
}

template <size_t N>
void FindBand(uint8_t value, const Band (&bands)[N], uint8_t& number) {
  for (size_t i = 0; i < N; ++i) {
    if (value >= bands[i].from && value <= bands[i].to) {
      number = static_cast<uint8_t>(i + 1);
      return;
    }
  }
}

}  // namespace

void OpenLevelFile(TextFile& file, int16_t startLevel, ShortString<2>& levelNumber) {
  OpenTextFile(file, "fases.txt");
  if (startLevel >= 2) {
    for (int line = 0; line < (startLevel - 1) * kLinesPerLevel; ++line) SkipLine(file);
  }
  ReadLine(file, levelNumber);
}

void ReadLevel(TextFile& file, ShortString<20>& levelName, BrickGrid& grid) {
  ReadLine(file, levelName);
  for (uint8_t row = 1; row <= 8; ++row) {
    ShortString<10> line;
    ReadLine(file, line);
    char buffer[10] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (uint8_t k = 0; k < line.length; ++k) buffer[k] = line.chars[k];
    for (uint8_t column = 1; column <= 10; ++column) {
      BrickCell& cell = grid.At(column, row);
      const char c = buffer[column - 1];
      if (const uint8_t hardness = BrickHardness(c); hardness != 0) {
        cell = {c, hardness, 1};
      } else if (c == ' ') {
        cell = {'A', 1, 0};
      } else {
        cell.alive = 0;
      }
    }
  }
}

void ReadLineAfterLevel(TextFile& file, ShortString<2>& levelNumber) {
  ReadLine(file, levelNumber);
}

void CellAtPoint(uint8_t x, uint8_t y, uint8_t& column, uint8_t& row) {
  FindBand(x, kColumnBands, column);
  FindBand(y, kRowBands, row);
}

void HitSide(uint8_t x, uint8_t y, char& side) {
  // Original: signed and truncated towards zero, so left of the wall the remainder is 0 or
  // negative.
  const int across = (x - 18) % 16;
  if (across == 0) {
    side = 'D';
    return;
  }
  if (across == 1) {
    side = 'I';
    return;
  }
  const int down = (y - 20) % 8;
  side = down == 0 ? 'B' : down == 1 ? 'A' : 'X';
}
