/*
 * Runs one game from set-up to the high-score screen. PlayGame keeps a GameState on its stack and
 * hands it by reference to the helpers. A level is StartLevel and then RunFrame until the lives
 * run out, the wall is empty or a quit is asked for; the level file stays open throughout, its
 * read position moving on one block per level. RunFrame builds the picture in the back buffer from
 * the playfield upwards and moves the ball midway, so the wall and the score are drawn as the
 * frame before left them.
 */
#include "game/play.h"

#include <algorithm>
#include <string>

#include "game/wall.h"
#include "graphics/palette.h"
#include "graphics/pictures.h"
#include "graphics/sprites.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "runtime/convert.h"
#include "runtime/keys.h"
#include "runtime/timing.h"
#include "runtime/trace.h"
#include "scores/highscores.h"
#include "text/text.h"

namespace {

// Counted in held frames: the launch comes on the 251st. The limit lets the 8-bit timer pass it
// without wrapping.
constexpr uint8_t kHeldTimerLimit = 250;
constexpr uint8_t kPaddleMinX = 18, kPaddleMaxX = 141;
constexpr int16_t kPaddleY = 172;
constexpr uint8_t kHeldBallY = 163;

// 27 and 32 are character codes; 30 and 25 are the scan codes of the A and P keys, which an Alt
// combination delivers as its second code.
constexpr uint8_t kKeyEsc = 27, kKeySpace = 32, kKeyAltA = 30, kKeyAltP = 25;

// The panel's animation, fifteen frames that loop.
constexpr const char* kAnimationFiles[15] = {"L1.spr",  "L2.spr",  "L3.spr",  "L4.spr",  "L5.spr",
                                             "L6.spr",  "L7.spr",  "L8.spr",  "L9.spr",  "L10.spr",
                                             "L11.spr", "L12.spr", "L13.spr", "L14.spr", "L15.spr"};

void LoadGameFiles(GameState& game) {
  for (size_t i = 0; i < 15; ++i) LoadSprite(kAnimationFiles[i], 0, game.animation[i]);
  LoadBrickSprites(game.bricks);
  LoadSprite("Bola.spr", 0, game.ballSprite);
  LoadSprite("Vidas.spr", 0, game.lifeSprite);
  LoadSprite("Pala.spr", 0, game.paddleSprite);
  LoadImage("juego.dib", 0, game.playfield);
  LoadPalette("trompe.pal", 0);
  // LoadPalette fills only CurrentPalette. The screen goes black here so that the first picture
  // stays unseen until RunFrame fades it in.
  BlackPalette();
}

void ReleaseGameFiles(GameState& game) {
  FreeImage(game.backBuffer);
  FreeImage(game.playfield);
  FreeBrickSprites(game.bricks);
  FreeSprite(game.ballSprite);
  FreeSprite(game.lifeSprite);
  FreeSprite(game.paddleSprite);
  for (Sprite* frame : game.animation) FreeSprite(frame);
  CloseTextFile(game.levelFile);
}

int16_t ReadTopScore() {
  RecordFile file;
  OpenRecordFile(file, "records.dat", kHighScoreEntrySize);
  HighScoreEntry best{};
  ReadRecord(file, &best);
  CloseRecordFile(file);
  return EntryScore(best);
}

void SetUpGame(GameState& game, int16_t lives, int16_t startLevel, int16_t speed) {
  SetMouseLimits();
  HideMouse();
  game.debugOverlay = false;
  game.autoFollow = false;
  game.score = 0;
  game.topScore = ReadTopScore();
  game.lives = static_cast<uint8_t>(lives & 0xFF);
  game.fadeInPending = true;
  SpeedSettings(speed, game.frameDelay, game.speedIncrement);
  game.quitRequested = false;
  game.animationIndex = 1;
  game.ball.driftCounter = 0;
  game.backBuffer = AllocateScreenBuffer();
  LoadGameFiles(game);
  // Leaves the file just past the number line, where ReadLevel expects to begin with the name.
  OpenLevelFile(game.levelFile, startLevel, game.levelNumber);
}

void StartLevel(GameState& game) {
  game.heldTimer = 0;
  ReadLevel(game.levelFile, game.levelName, game.grid);
  game.ballHeld = true;
  game.levelCleared = false;
  NumberToText(game.topScore, game.topScoreText);
  if (TraceEnabled()) TraceLine("level " + std::string(game.levelNumber.View()));
}

// By mouse, screen x 100 gives 405 / 10 = 40 and the paddle stands at 58. Following, a ball at 100
// puts it at 88.
uint8_t PaddlePosition(const GameState& game) {
  if (game.autoFollow) {
    return static_cast<uint8_t>(std::clamp<int>(game.ball.x - 12, kPaddleMinX, kPaddleMaxX));
  }
  // screen x / 2.5, rounded: no halves occur for a whole screen x.
  return static_cast<uint8_t>((4 * MouseState.screenX + 5) / 10 + kPaddleMinX);
}

void HandleKey(GameState& game, uint8_t code) {
  switch (code) {
    case kKeyEsc:
      game.quitRequested = true;
      break;
    case kKeySpace:
      // LaunchBall resets speeds and directions, so a ball already flying must not reach it.
      if (game.ballHeld) LaunchBall(game);
      break;
    case kKeyAltA:
      game.autoFollow = !game.autoFollow;
      break;
    case kKeyAltP:
      game.debugOverlay = !game.debugOverlay;
      break;
    default:
      break;
  }
}

void DrawBallCentre(const GameState& game) {
  ShortString<6> number;
  NumberToText(game.ball.x + 5, number);
  DrawText("X." + std::string(number.View()), 17, 12, 1, game.backBuffer);
  NumberToText(game.ball.y + 5, number);
  DrawText("Y." + std::string(number.View()), 17, 30, 1, game.backBuffer);
}

// "F T X Y XS YS H V B HT L S P": frame, machine ms, ball position, speeds and directions,
// held flag and timer, lives, score, paddle x.
void TraceFrame(const GameState& game) {
  const BallState& b = game.ball;
  std::string line = std::to_string(game.frameNumber);
  const auto add = [&line](auto value) { line += ' ' + std::to_string(value); };
  add(TraceMilliseconds());
  add(b.x);
  add(b.y);
  add(b.xSpeed);
  add(b.ySpeed);
  line += b.movingRight ? " R" : " L";
  line += b.movingDown ? " D" : " U";
  add(game.ballHeld ? 1 : 0);
  add(game.heldTimer);
  add(game.lives);
  add(game.score);
  add(game.paddleX);
  TraceLine(line);
}

void RunFrame(GameState& game) {
  ++game.frameNumber;
  // After an early launch the count goes on from where it stood; only the timed launch and
  // StartLevel put it back to 0.
  if (game.ballHeld) ++game.heldTimer;
  if (game.heldTimer > kHeldTimerLimit) {
    game.heldTimer = 0;
    LaunchBall(game);
  }
  PollMouse();
  game.paddleX = PaddlePosition(game);
  // Original: no placement comes first, so a ball lost last frame flies off from where it fell.
  if (MouseState.rightButton == 1 && game.ballHeld) LaunchBall(game);
  CopyBuffer(game.playfield, game.backBuffer);
  // Bricks are counted before the ball moves: one destroyed in this frame is still drawn, and the
  // level ends with the next frame, which still runs to its end.
  if (DrawWall(game.grid, game.bricks, game.backBuffer) == 0) game.levelCleared = true;
  DrawLevelTexts(game.levelNumber.View(), game.levelName.View(), game.backBuffer);
  // The letter of an earlier frame's hit: this frame's ball step comes later.
  if (game.debugOverlay) DrawText({&game.sideLetter, 1}, 2, 2, 1, game.backBuffer);
  DrawSprite(game.paddleX, kPaddleY, game.paddleSprite, game.backBuffer);
  NumberToText(game.score, game.scoreText);
  DrawText(game.scoreText.View(), 210, 84, 1, game.backBuffer);
  DrawText(game.score > game.topScore ? game.scoreText.View() : game.topScoreText.View(), 210, 48,
           1, game.backBuffer);
  if (game.ballHeld) {
    game.ball.x = static_cast<uint8_t>(game.paddleX + 15);
    game.ball.y = kHeldBallY;
  } else {
    // Original: a ball lost here still moves and shows where it fell; the paddle takes it next
    // frame.
    MoveBall(game);
  }
  if (game.lives > 1) {
    // The life in play has no icon: 3 lives draw two, at x 20 and 38.
    for (int i = 0; i <= game.lives - 2; ++i) {
      DrawSprite(static_cast<int16_t>(20 + 18 * i), 181, game.lifeSprite, game.backBuffer);
    }
  }
  DrawSprite(game.ball.x, game.ball.y, game.ballSprite, game.backBuffer);
  // Original: one code a frame; an extended key's scan code survives the flush and comes next
  // frame.
  if (KeyPressed()) HandleKey(game, ReadKey());
  DrawSprite(283, 31, game.animation[game.animationIndex - 1], game.backBuffer);
  game.animationIndex =
      static_cast<uint8_t>(game.animationIndex == 15 ? 1 : game.animationIndex + 1);
  FlushKeyboard();
  Delay(game.frameDelay);
  if (game.debugOverlay) DrawBallCentre(game);
  PresentBuffer(game.backBuffer);
  if (TraceEnabled()) TraceFrame(game);
  TallyFrame(game.frameNumber, game.score);
  // The picture must already be in video memory, since the fade only raises the colours from
  // black. Its 31 palette loads finish before the next frame starts.
  if (game.fadeInPending) FadeIn(30);
  game.fadeInPending = false;
}

// The end picture over the last frame. Original: keys pressed before the last flush are
// dropped.
void ShowEndPicture(GameState& game, const char* file, int16_t x, int16_t y, int waits,
                    uint16_t waitMs) {
  FlushKeyboard();
  Sprite* picture = nullptr;
  LoadSprite(file, 0, picture);
  DrawSprite(x, y, picture, game.backBuffer);
  PresentBuffer(game.backBuffer);
  // 10 waits of 100 ms hold the picture for a second, 30 of 500 ms for fifteen. The last flush
  // precedes the last wait, so a key pressed during that wait already satisfies ReadKey.
  for (int i = 0; i < waits; ++i) {
    FlushKeyboard();
    Delay(waitMs);
  }
  ReadKey();
  FreeSprite(picture);
}

}  // namespace

void SpeedSettings(int16_t speed, uint8_t& frameDelay, uint8_t& speedIncrement) {
  frameDelay = 0;
  if (speed <= 58) {
    // Speed 50 waits 36 ms a frame and 58 waits 4. From 59 up there is no wait, and from 73 the
    // ball's step grows instead.
    frameDelay = static_cast<uint8_t>(236 - 4 * speed);
    speedIncrement = 0;
  } else if (speed <= 72) {
    speedIncrement = 0;
  } else if (speed <= 87) {
    speedIncrement = 1;
  } else if (speed <= 101) {
    speedIncrement = 2;
  } else {
    speedIncrement = 3;
  }
}

// The start speeds lie in the range 1 to 2 that the paddle bounce keeps. With a speed increment of
// 1 the ball steps 2 pixels right and 3 up a frame, drift aside.
void LaunchBall(GameState& game) {
  game.ballHeld = false;
  game.ball.xSpeed = 1;
  game.ball.ySpeed = 2;
  game.ball.movingRight = true;
  game.ball.movingDown = false;
}

ScreenCall PlayGame(int16_t lives, int16_t startLevel, int16_t speed) {
  GameState game{};
  // Before the first placement on the paddle: held above the middle of the paddle's range, so a
  // launch in the very first frame starts inside the playfield.
  game.ball.x = 94;
  game.ball.y = kHeldBallY;
  game.sideLetter = ' ';
  // CellAtPoint leaves these unchanged for a point outside the bands, and BrickGrid::At subtracts
  // 1 from each, so they must start on a valid cell, not at 0.
  game.lastColumn = 1;
  game.lastRow = 1;
  SetUpGame(game, lives, startLevel, speed);

  for (;;) {
    StartLevel(game);
    do {
      RunFrame(game);
    } while (game.lives != 0 && !game.levelCleared && !game.quitRequested);
    ReadLineAfterLevel(game.levelFile, game.levelNumber);
    if (game.quitRequested || game.lives == 0 || game.levelNumber == "EN") break;
    game.ballHeld = true;
    FadeOut(30);
    game.fadeInPending = true;
  }

  // Lost lives are tested first, so losing the last one as the final wall empties shows the
  // game-over picture. Quitting with lives left shows neither picture.
  if (game.lives == 0) {
    ShowEndPicture(game, "GameOver.spr", 30, 20, 10, 100);
  } else if (game.levelNumber == "EN" && !game.quitRequested) {
    ShowEndPicture(game, "Feliz.spr", 50, 10, 30, 500);
  }
  FlushKeyboard();
  FadeOut(50);
  ReleaseGameFiles(game);
  HighScoreScreen(game.score);
  return {Screen::MainMenu, lives, startLevel, speed, 0};
}
