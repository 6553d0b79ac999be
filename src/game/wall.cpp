/*
 * Loads, draws and frees the brick sprites and writes the level's texts. The caller owns the
 * sprite array, whose order ties each brick code to its picture.
 */
#include "game/wall.h"

#include "graphics/pictures.h"
#include "graphics/sprites.h"
#include "text/text.h"

namespace {

// The brick sprites in the order they are loaded; kBrickCodes names the code each one draws.
constexpr const char* kBrickFiles[kBrickKinds] = {"Azul.spr",    "Azul2.spr", "Amarillo.spr",
                                                  "Violeta.spr", "Negro.spr", "Gris.spr",
                                                  "Verde.spr",   "Rojo.spr"};
// Parallel to kBrickFiles: entry 6, 'V', is drawn with "Verde.spr". A change to one list needs the
// same change in the other.
constexpr char kBrickCodes[kBrickKinds] = {'A', 'C', 'M', 'I', 'N', 'G', 'V', 'R'};

// A code missing from the list falls back to the first sprite.
const Sprite* BrickSprite(Sprite* const (&bricks)[kBrickKinds], char code) {
  for (int i = 0; i < kBrickKinds; ++i) {
    if (kBrickCodes[i] == code) return bricks[i];
  }
  return bricks[0];
}

}  // namespace

void LoadBrickSprites(Sprite* (&bricks)[kBrickKinds]) {
  for (int i = 0; i < kBrickKinds; ++i) LoadSprite(kBrickFiles[i], 0, bricks[i]);
}

void FreeBrickSprites(Sprite* (&bricks)[kBrickKinds]) {
  for (Sprite* brick : bricks) FreeSprite(brick);
}

uint8_t DrawWall(const BrickGrid& grid, Sprite* const (&bricks)[kBrickKinds],
                 ScreenBuffer* target) {
  // At most 80 cells count, so 8 bits are enough.
  uint8_t live = 0;
  for (uint8_t column = 1; column <= 10; ++column) {
    for (uint8_t row = 1; row <= 8; ++row) {
      const BrickCell& cell = grid.At(column, row);
      if (cell.alive != 1) continue;
      ++live;
      // Cell (1, 1) lands at (18, 20) and cell (10, 8) at (162, 76).
      DrawSprite(static_cast<int16_t>(16 * column + 2), static_cast<int16_t>(8 * row + 12),
                 BrickSprite(bricks, cell.code), target);
    }
  }
  return live;
}

void DrawLevelTexts(std::string_view number, std::string_view name, ScreenBuffer* target) {
  DrawText(name, 216, 166, 3, target);
  DrawText(number, 242, 113, 1, target);
}
