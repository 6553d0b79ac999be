#include "game/ball.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/levels.h"
#include "game/play.h"
#include "runtime/convert.h"
#include "text/text.h"

namespace {

// Position tests widen the 8-bit values, so nothing wraps around.
int XStep(const GameState& game) {
  return game.ball.xSpeed + game.speedIncrement;
}
int YStep(const GameState& game) {
  return game.ball.ySpeed + game.speedIncrement;
}

void RaiseSpeed(uint8_t& speed) {
  if (speed < 2) ++speed;
}
void LowerSpeed(uint8_t& speed) {
  if (speed > 1) --speed;
}

// The ball landed on the paddle: it goes up, and near an end trades x-speed for y-speed.
void BounceOffPaddle(GameState& game) {
  BallState& ball = game.ball;
  ball.movingDown = false;
  if (ball.x <= game.paddleX + 10) {
    if (ball.movingRight) {
      RaiseSpeed(ball.ySpeed);
      LowerSpeed(ball.xSpeed);
    } else {
      RaiseSpeed(ball.xSpeed);
      LowerSpeed(ball.ySpeed);
    }
  } else if (ball.x >= game.paddleX + 27) {
    if (ball.movingRight) {
      RaiseSpeed(ball.xSpeed);
      LowerSpeed(ball.ySpeed);
    } else {
      RaiseSpeed(ball.ySpeed);
      LowerSpeed(ball.xSpeed);
    }
  }
}

void DrawCoordinate(const char* label, uint8_t value, int16_t y, ScreenBuffer* target) {
  ShortString<6> number;
  NumberToText(value, number);
  DrawText(std::string(label) + std::string(number.View()), 17, y, 1, target);
}

// The score stops at 32767, a change from the original (docs/faithful.md): past it a 16-bit
// score turned negative, and neither the panel nor the record file could show it.
void AddScore(GameState& game, int16_t points) {
  game.score = static_cast<int16_t>(std::min(game.score + points, int{INT16_MAX}));
}

void ProcessHit(GameState& game, BrickCell& cell, uint8_t wx, uint8_t wy) {
  HitSide(wx, wy, game.sideLetter);
  if (game.debugOverlay) {
    DrawCoordinate("X.", wx, 12, game.backBuffer);
    DrawCoordinate("Y.", wy, 30, game.backBuffer);
  }
  if (game.sideLetter == 'X') game.sideLetter = 'A';
  if (cell.hardness == 1) {
    cell.alive = 0;
    AddScore(game, 10);
  } else {
    --cell.hardness;
    AddScore(game, 5);
  }
  BallState& ball = game.ball;
  ball.x = static_cast<uint8_t>(wx - 5 + (ball.movingRight ? -1 : 1));
  ball.y = static_cast<uint8_t>(wy - 5 + (ball.movingDown ? -1 : 1));
}

// Walks the pixels from the centre towards the next centre and stops at the first one in a
// live cell. Original: the start point itself is not tested.
void WalkToImpact(GameState& game, uint8_t cx, uint8_t cy, uint8_t nx, uint8_t ny) {
  const int dx = std::abs(nx - cx), dy = std::abs(ny - cy);
  int n, d, straight, diagonal, straightX, straightY;
  if (dx >= dy) {
    n = dx + 1;
    d = 2 * dy - dx;
    straight = 2 * dy;
    diagonal = 2 * (dy - dx);
    straightX = 1;
    straightY = 0;
  } else {
    n = dy + 1;
    d = 2 * dx - dy;
    straight = 2 * dx;
    diagonal = 2 * (dx - dy);
    straightX = 0;
    straightY = 1;
  }
  const int signX = cx > nx ? -1 : 1, signY = cy > ny ? -1 : 1;
  int wx = cx, wy = cy;
  bool hit = false;
  for (int counter = 0; counter <= n && !hit;) {
    ++counter;
    if (d < 0) {
      d += straight;
      wx += signX * straightX;
      wy += signY * straightY;
    } else {
      d += diagonal;
      wx += signX;
      wy += signY;
    }
    const auto px = static_cast<uint8_t>(wx), py = static_cast<uint8_t>(wy);
    CellAtPoint(px, py, game.lastColumn, game.lastRow);
    BrickCell& cell = game.grid.At(game.lastColumn, game.lastRow);
    if (cell.alive == 1) {
      ProcessHit(game, cell, px, py);
      hit = true;
    }
  }
}

}  // namespace

void MoveBall(GameState& game) {
  BallState& ball = game.ball;
  const int inc = game.speedIncrement;

  ++ball.driftCounter;
  if (ball.driftCounter > 20 - 2 * inc) {
    ball.x = static_cast<uint8_t>(ball.x + (ball.movingRight ? 1 : -1));
    ball.driftCounter = 0;
  }

  if (ball.movingRight && ball.x + XStep(game) + 9 > 177) ball.movingRight = false;
  if (!ball.movingRight && ball.x - XStep(game) < 18) ball.movingRight = true;

  if (ball.movingDown) {
    const int bottom = ball.y + 9 + YStep(game);
    if (bottom > 187) {
      --game.lives;
      game.ballHeld = true;
    }
    if (bottom >= 172 && bottom <= 179 && ball.x >= game.paddleX - 7 &&
        ball.x <= game.paddleX + 37) {
      BounceOffPaddle(game);
    }
  } else if (ball.y - YStep(game) < 12) {
    ball.movingDown = true;
  }

  // The steps are taken anew: a paddle bounce has already changed the speeds.
  ball.x = static_cast<uint8_t>(ball.movingRight ? ball.x + XStep(game) : ball.x - XStep(game));
  ball.y = static_cast<uint8_t>(ball.movingDown ? ball.y + YStep(game) : ball.y - YStep(game));

  if (!(ball.y > 10 && ball.y < 85)) return;

  const auto cx = static_cast<uint8_t>(ball.x + 5), cy = static_cast<uint8_t>(ball.y + 5);
  const auto nx = static_cast<uint8_t>(ball.movingRight ? cx + XStep(game) : cx - XStep(game));
  const auto ny = static_cast<uint8_t>(ball.movingDown ? cy + YStep(game) : cy - YStep(game));
  CellAtPoint(nx, ny, game.lastColumn, game.lastRow);
  if (game.grid.At(game.lastColumn, game.lastRow).alive != 1) return;

  WalkToImpact(game, cx, cy, nx, ny);

  // By the side letter the game holds, which the walk has just set.
  if (game.sideLetter == 'D' || game.sideLetter == 'I') ball.movingRight = !ball.movingRight;
  if (game.sideLetter == 'A' || game.sideLetter == 'B') ball.movingDown = !ball.movingDown;
}
