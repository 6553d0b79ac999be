// The wall of bricks and the level's number and name as every frame of a game draws them. The
// game's frame loop and the level sheet of trompelino-tool draw with these.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/levels.h"
#include "graphics/screenbuffer.h"

constexpr int kBrickKinds = 8;

// Called by PlayGame when a game starts: the eight brick sprites, one per brick code.
void LoadBrickSprites(Sprite* (&bricks)[kBrickKinds]);
void FreeBrickSprites(Sprite* (&bricks)[kBrickKinds]);

// Called once a frame: every live brick of the grid drawn with its code's sprite at
// (16 c + 2, 8 r + 12). Returns the number of live bricks.
uint8_t DrawWall(const BrickGrid& grid, Sprite* const (&bricks)[kBrickKinds], ScreenBuffer* target);

// Called once a frame: the name in the panel's FASE box (the small font), the number in its
// NIVEL box (font 1).
void DrawLevelTexts(std::string_view number, std::string_view name, ScreenBuffer* target);
