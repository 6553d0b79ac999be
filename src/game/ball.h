// The ball in flight: one frame of motion with the walls, the paddle, the bottom edge and the
// bricks it meets on its way.
#pragma once

#include <cstdint>

struct GameState;

// The ball is a 10 x 10 square: its centre is (x + 5, y + 5), its bottom row y + 9.
struct BallState {
  uint8_t x;       // left column of the ball sprite
  uint8_t y;       // top row of the ball sprite
  uint8_t xSpeed;  // pixels per frame before the speed increment: 1 or 2 once launched
  uint8_t ySpeed;
  bool movingRight;      // else left
  bool movingDown;       // else up
  uint8_t driftCounter;  // flying frames since the last drift pixel
};

// Called by the frame loop once in every frame in which the ball is not held. Reads the
// paddle x, the speed increment, the debug overlay flag and the grid; may change the ball, the
// lives, ball held, the score, the side letter, the last found column and row and the hardness
// and alive flag of the brick hit; with the debug overlay on it draws the point of impact into
// the back buffer.
void MoveBall(GameState& game);
