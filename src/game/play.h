// One game, from the click on JUGAR to the high-score screen: the level loop, the frame loop and
// the state they share.
#pragma once

#include <cstdint>

#include "game/ball.h"
#include "game/levels.h"
#include "game/wall.h"
#include "graphics/screenbuffer.h"
#include "runtime/files.h"
#include "runtime/shortstring.h"
#include "screen_common/screen_call.h"

// The state of one game; nothing of it outlives the game.
struct GameState {
  uint8_t lives;
  int16_t score;  // stops at 32767
  int16_t topScore;
  ShortString<6> topScoreText;
  ShortString<6> scoreText;
  uint8_t frameDelay;      // ms waited in every frame
  uint8_t speedIncrement;  // 0..3, added to every step of the ball
  uint8_t paddleX;         // left edge of the paddle, 18..141
  BallState ball;
  bool ballHeld;
  uint8_t heldTimer;
  bool autoFollow;
  bool debugOverlay;
  bool quitRequested;
  bool levelCleared;
  bool fadeInPending;
  uint8_t animationIndex;  // 1..15
  ShortString<2> levelNumber;
  ShortString<20> levelName;
  BrickGrid grid;
  char sideLetter;  // of the last brick hit
  // The cell the ball's last lookup found; a point outside every band keeps them.
  uint8_t lastColumn;
  uint8_t lastRow;
  uint32_t frameNumber;  // frames of this game so far, for the trace
  ScreenBuffer* backBuffer;
  ScreenBuffer* playfield;
  TextFile levelFile;
  Sprite* animation[15];
  Sprite* bricks[kBrickKinds];
  Sprite* ballSprite;
  Sprite* lifeSprite;
  Sprite* paddleSprite;
};

// Called by the screen chain when the main menu's entry 1 is chosen. Plays the game, shows the
// high-score screen with the score and returns the main menu with the three values it received.
// Hides the pointer; holds every picture, sprite and file only while it runs.
ScreenCall PlayGame(int16_t lives, int16_t startLevel, int16_t speed);

// Called by the frame loop (held timer, right button, space bar): the held ball flies off up
// and to the right from where it is. Changes only ball held and the ball's speeds and directions.
void LaunchBall(GameState& game);

// Called by PlayGame when a game starts: the frame delay and the speed increment of a speed.
void SpeedSettings(int16_t speed, uint8_t& frameDelay, uint8_t& speedIncrement);
