// The level file "fases.txt" and the wall of bricks read from it, and the two small maps the
// ball uses to find a brick: a pixel to the cell whose band holds it, a pixel to the side of
// the band it lies on.
#pragma once

#include <cstdint>

#include "runtime/files.h"
#include "runtime/shortstring.h"

// One cell of the wall. Only cells with alive 1 are drawn, counted and hit.
struct BrickCell {
  char code;         // "A", "C", "R", "V", "M", "I", "G" or "N"; a blank cell holds "A"
  uint8_t hardness;  // hits still needed: 1, 2 or 3 when the level starts
  uint8_t alive;     // 0 or 1
};

// 10 columns by 8 rows, named [column 1..10][row 1..8]; every cell starts at alive 0.
struct BrickGrid {
  BrickCell cells[10][8] = {};

  BrickCell& At(uint8_t column, uint8_t row) { return cells[column - 1][row - 1]; }
  const BrickCell& At(uint8_t column, uint8_t row) const { return cells[column - 1][row - 1]; }
};

// Called by PlayGame when a game starts: opens "fases.txt", skips the level blocks before the
// start level (1 skips none) and reads the first level's number line into levelNumber. A
// missing file ends the program with the run-time error report.
void OpenLevelFile(TextFile& file, int16_t startLevel, ShortString<2>& levelNumber);
// Called by PlayGame at every level start, after the number line: the name line into levelName
// and the eight brick rows into the grid.
void ReadLevel(TextFile& file, ShortString<20>& levelName, BrickGrid& grid);
// Called by PlayGame after every level: the next line, "EN" when no level follows, else the
// next level's number. Past the end of the file every line reads as empty.
void ReadLineAfterLevel(TextFile& file, ShortString<2>& levelNumber);

// Called by MoveBall: writes the number of the column band holding x into column and of the
// row band holding y into row; a value outside every band leaves that output as it was.
void CellAtPoint(uint8_t x, uint8_t y, uint8_t& column, uint8_t& row);
// Called by MoveBall at a point of impact: "D" on a right edge, "I" on a left edge, else "B"
// on a bottom edge, "A" on a top edge, "X" inside.
void HitSide(uint8_t x, uint8_t y, char& side);
