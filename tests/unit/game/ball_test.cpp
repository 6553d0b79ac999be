// One frame of the flying ball: the walls, the paddle and its zones, the bottom, the drift, the
// look-ahead into the wall and the walk to the first live brick on the path.
#include <gtest/gtest.h>

#include "game/ball.h"
#include "game/play.h"

namespace {

// A ball in flight over an empty wall, the paddle at 100; the drift is far from due.
GameState Flying(uint8_t x, uint8_t y, bool right, bool down, uint8_t xSpeed = 1,
                 uint8_t ySpeed = 2, uint8_t inc = 0) {
  GameState game{};
  game.lives = 3;
  game.paddleX = 100;
  game.speedIncrement = inc;
  game.ball = {x, y, xSpeed, ySpeed, right, down, 0};
  game.lastColumn = 1;
  game.lastRow = 1;
  game.sideLetter = ' ';
  return game;
}

TEST(MoveBall, SideWallsTurnTheBallBeforeItMoves) {
  const struct {
    uint8_t x;
    bool right;
    uint8_t xSpeed, inc;
    uint8_t endX;
    bool endRight;
  } cases[] = {
      {164, true, 2, 3, 159, false},  // 164 + 5 + 9 = 178 > 177
      {163, true, 2, 3, 168, true},   // 177 is still inside
      {22, false, 2, 3, 27, true},    // 22 - 5 = 17 < 18
      {23, false, 2, 3, 18, false},  {159, true, 1, 0, 160, true}, {168, true, 1, 0, 167, false},
  };
  for (const auto& c : cases) {
    GameState game = Flying(c.x, 100, c.right, false, c.xSpeed, 2, c.inc);
    MoveBall(game);
    EXPECT_EQ(game.ball.x, c.endX) << int{c.x};
    EXPECT_EQ(game.ball.movingRight, c.endRight) << int{c.x};
  }
}

TEST(MoveBall, TopWallTurnsTheBallDown) {
  GameState game = Flying(50, 13, true, false);  // 13 - 2 = 11 < 12
  MoveBall(game);
  EXPECT_TRUE(game.ball.movingDown);
  EXPECT_EQ(game.ball.y, 15);
  game = Flying(50, 14, true, false);
  MoveBall(game);
  EXPECT_FALSE(game.ball.movingDown);
  EXPECT_EQ(game.ball.y, 12);
}

TEST(MoveBall, PaddleBandAndBottom) {
  const struct {
    uint8_t x, y;
    bool up;
    uint8_t lives;
  } cases[] = {
      {110, 161, true, 3},   // bottom row + step = 172: on the paddle
      {110, 160, false, 3},  // 171: not yet
      {110, 168, true, 3},   // 179: the last row of the band
      {110, 169, false, 3},  // 180: falls on, not yet lost
      {110, 176, false, 3},  // 187
      {110, 177, false, 2},  // 188: lost, and still moved
      {93, 161, true, 3},   {92, 161, false, 3}, {137, 161, true, 3}, {138, 161, false, 3},
  };
  for (const auto& c : cases) {
    GameState game = Flying(c.x, c.y, true, true);
    MoveBall(game);
    EXPECT_EQ(!game.ball.movingDown, c.up) << int{c.x} << ',' << int{c.y};
    EXPECT_EQ(game.lives, c.lives) << int{c.x} << ',' << int{c.y};
    EXPECT_EQ(game.ballHeld, c.lives != 3) << int{c.x} << ',' << int{c.y};
    EXPECT_EQ(game.ball.y, c.up ? c.y - game.ball.ySpeed : c.y + 2) << int{c.x} << ',' << int{c.y};
  }
}

TEST(MoveBall, LastLifeLostStillMovesTheBall) {
  GameState game = Flying(60, 180, false, true);
  game.lives = 1;
  MoveBall(game);
  EXPECT_EQ(game.lives, 0);
  EXPECT_TRUE(game.ballHeld);
  EXPECT_EQ(game.ball.x, 59);
  EXPECT_EQ(game.ball.y, 182);
}

TEST(MoveBall, PaddleZonesTradeSpeeds) {
  const struct {
    uint8_t x;
    bool right;
    uint8_t xSpeed, ySpeed;
    uint8_t endXSpeed, endYSpeed;
  } cases[] = {
      {110, true, 2, 1, 1, 2},                            // left zone, coming from that end
      {110, true, 1, 2, 1, 2}, {110, false, 1, 2, 2, 1},  // left zone, moving towards it
      {111, true, 2, 1, 2, 1}, {126, false, 1, 2, 1, 2},  // the middle keeps the speeds
      {127, true, 1, 2, 2, 1}, {127, false, 2, 1, 1, 2},
      {93, true, 2, 1, 1, 2},  {137, false, 1, 2, 1, 2},
  };
  for (const auto& c : cases) {
    GameState game = Flying(c.x, 161, c.right, true, c.xSpeed, c.ySpeed);
    game.ball.y = static_cast<uint8_t>(172 - 9 - c.ySpeed);
    MoveBall(game);
    EXPECT_FALSE(game.ball.movingDown) << int{c.x};
    EXPECT_EQ(game.ball.xSpeed, c.endXSpeed) << int{c.x} << (c.right ? " R" : " L");
    EXPECT_EQ(game.ball.ySpeed, c.endYSpeed) << int{c.x} << (c.right ? " R" : " L");
    // The move already uses the new speeds.
    EXPECT_EQ(game.ball.x, c.right ? c.x + c.endXSpeed : c.x - c.endXSpeed) << int{c.x};
  }
}

TEST(MoveBall, DriftPixelOnEveryTwentyFirstFrameAtIncrementZero) {
  const struct { uint8_t inc, frames; } cases[] = {{0, 21}, {1, 19}, {2, 17}, {3, 15}};
  for (const auto& c : cases) {
    GameState game = Flying(100, 100, true, false, 1, 2, c.inc);
    game.ball.driftCounter = static_cast<uint8_t>(c.frames - 2);
    MoveBall(game);
    EXPECT_EQ(game.ball.x, 101 + c.inc) << int{c.inc};
    MoveBall(game);
    EXPECT_EQ(game.ball.x, 103 + 2 * c.inc) << int{c.inc};
    EXPECT_EQ(game.ball.driftCounter, 0) << int{c.inc};
  }
}

TEST(MoveBall, NoBrickTestOutsideTheBand) {
  for (const int y0 : {87, 8}) {
    const auto y = static_cast<uint8_t>(y0);  // after the move: 85 and 10
    GameState game = Flying(100, y, true, y == 8);
    for (uint8_t c = 1; c <= 10; ++c) {
      for (uint8_t r = 1; r <= 8; ++r) game.grid.At(c, r) = {'R', 1, 1};
    }
    MoveBall(game);
    EXPECT_EQ(game.score, 0) << int{y};
  }
}

// The path from (112, 38) to the next centre (116, 33) crosses the cell (6, 2) before it
// reaches the cell (7, 2) of the next centre.
GameState BetweenTwoColumns() {
  return Flying(103, 38, true, false, 1, 2, 3);
}

TEST(MoveBall, TheWalkHitsTheFirstLiveBrickOnThePath) {
  GameState game = BetweenTwoColumns();
  game.grid.At(6, 2) = {'N', 3, 1};
  game.grid.At(7, 2) = {'R', 1, 1};
  MoveBall(game);
  EXPECT_EQ(game.grid.At(6, 2).hardness, 2);
  EXPECT_EQ(game.grid.At(6, 2).alive, 1);
  EXPECT_EQ(game.grid.At(7, 2).alive, 1);
  EXPECT_EQ(game.score, 5);
  // Impact at (114, 36), the right edge of column band 6: the ball turns left, put back one
  // pixel on the side it came from.
  EXPECT_EQ(game.sideLetter, 'D');
  EXPECT_FALSE(game.ball.movingRight);
  EXPECT_FALSE(game.ball.movingDown);
  EXPECT_EQ(game.ball.x, 114 - 5 - 1);
  EXPECT_EQ(game.ball.y, 36 - 5 + 1);
}

TEST(MoveBall, APathBrickIsNotHitWhenTheNextCentreIsEmpty) {
  GameState game = BetweenTwoColumns();
  game.grid.At(6, 2) = {'R', 1, 1};
  MoveBall(game);
  EXPECT_EQ(game.grid.At(6, 2).alive, 1);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.ball.x, 107);
  EXPECT_EQ(game.ball.y, 33);
  EXPECT_TRUE(game.ball.movingRight);
}

TEST(MoveBall, HitsScoreAndStopAt32767) {
  const struct {
    uint8_t hardness;
    int16_t score;
    int16_t endScore;
    uint8_t endHardness, endAlive;
  } cases[] = {
      {1, 0, 10, 1, 0},        {2, 0, 5, 1, 1},         {3, 100, 105, 2, 1},
      {1, 32757, 32767, 1, 0}, {1, 32765, 32767, 1, 0}, {2, 32767, 32767, 1, 1},
  };
  for (const auto& c : cases) {
    // Up through column 5 into row 3: the walk meets its bottom edge at (92, 44).
    GameState game = Flying(85, 42, true, false, 1, 2, 0);
    game.score = c.score;
    game.grid.At(5, 3) = {'G', c.hardness, 1};
    MoveBall(game);
    EXPECT_EQ(game.score, c.endScore) << int{c.hardness} << ' ' << c.score;
    EXPECT_EQ(game.grid.At(5, 3).hardness, c.endHardness);
    EXPECT_EQ(game.grid.At(5, 3).alive, c.endAlive);
    EXPECT_TRUE(game.ball.movingDown);
    // Put back one pixel before the impact on each axis, on the side it came from.
    EXPECT_EQ(game.ball.x, 92 - 5 - 1);
    EXPECT_EQ(game.ball.y, 44 - 5 + 1);
  }
}

TEST(MoveBall, ALetterInsideTheCellReflectsVertically) {
  // The impact at (92, 32) lies inside the cell, on no edge: "X" becomes "A".
  GameState game = Flying(85, 30, true, false, 1, 2, 0);
  game.grid.At(5, 2) = {'R', 1, 1};
  MoveBall(game);
  EXPECT_EQ(game.score, 10);
  EXPECT_EQ(game.sideLetter, 'A');
  EXPECT_TRUE(game.ball.movingDown);
  EXPECT_TRUE(game.ball.movingRight);
}

TEST(MoveBall, BelowTheLastBandTheRowFoundLastIsUsed) {
  // Moving down at y 82: the next centre (y 91) lies below every row band, so it is tested
  // against row 8, found last; the walk meets the brick at y 90, inside its band.
  GameState game = Flying(62, 82, true, true, 1, 2, 0);
  game.lastRow = 8;
  game.grid.At(4, 8) = {'A', 1, 1};
  MoveBall(game);
  EXPECT_EQ(game.grid.At(4, 8).alive, 0);
  EXPECT_EQ(game.score, 10);
  EXPECT_FALSE(game.ball.movingDown);
  EXPECT_EQ(game.ball.y, 90 - 5 - 1);
}

}  // namespace
