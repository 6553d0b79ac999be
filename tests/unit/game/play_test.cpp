// The speed table, and a whole game on fixture files: what PlayGame hands back and what it
// leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_files.h"
#include "game/play.h"
#include "machine_fixture.h"
#include "pc/input_calls.h"
#include "pc/pc.h"

namespace {

using testing_support::FontFile;
using testing_support::kFont1Record;
using testing_support::kFont3Record;
using testing_support::MachineTest;
using testing_support::PaletteFile;
using testing_support::PictureFile;
using testing_support::PixelSprite;
using testing_support::RecordFile;

// The delay falls by 4 with a step of speed and reaches 0 at 59: speed 58 gives 236 - 4 * 58 = 4.
// From there the increment takes over, with 1 from 73, 2 from 88 and 3 from 102; the cases stand
// on both sides of these borders.
TEST(SpeedSettings, DelayAndIncrementBySpeed) {
  const struct {
    int16_t speed;
    uint8_t delay, inc;
  } cases[] = {{0, 236, 0}, {1, 232, 0}, {58, 4, 0},  {59, 0, 0},  {72, 0, 0}, {73, 0, 1},
               {87, 0, 1},  {88, 0, 2},  {101, 0, 2}, {102, 0, 3}, {117, 0, 3}};
  for (const auto& c : cases) {
    // Start values that no case expects, so an output left unset fails.
    uint8_t delay = 99, inc = 99;
    SpeedSettings(c.speed, delay, inc);
    EXPECT_EQ(delay, c.delay) << c.speed;
    EXPECT_EQ(inc, c.inc) << c.speed;
  }
}

class PlayGameTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    const std::vector<uint8_t> pixel = PixelSprite(9);
    for (int n = 1; n <= 15; ++n) {
      std::string name = "L";
      name += std::to_string(n);
      name += ".spr";
      WriteFile(name, pixel);
    }
    for (const char* name : {"Azul.spr", "Azul2.spr", "Amarillo.spr", "Violeta.spr", "Negro.spr",
                             "Gris.spr", "Verde.spr", "Rojo.spr", "Bola.spr", "Vidas.spr",
                             "Pala.spr", "GameOver.spr", "Feliz.spr"}) {
      WriteFile(name, pixel);
    }
    WriteFile("juego.dib", PictureFile(4));
    WriteFile("record.dib", PictureFile(5));
    WriteFile("trompe.pal", PaletteFile(40));
    WriteFile("fuentep.fnt", FontFile(kFont1Record, 0));
    WriteFile("fuentemp.fnt", FontFile(kFont3Record, 0));
    // One row of bricks and seven empty ones fill the eight rows of a level block; EN stands where
    // the next level's number would.
    WriteFile("fases.txt", "01\r\nUNO\r\nRRRR\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nEN\r\n");
    records = RecordFile({{"ABC", 500}, {"ABC", 400}, {"ABC", 300}, {"ABC", 200}, {"ABC", 100}});
    WriteFile("records.dat", records);
  }

  // Kept after SetUp so that a test can compare the file with the bytes it began with.
  std::vector<uint8_t> records;
};

TEST_F(PlayGameTest, EscReturnsTheSettingsAsReceivedAndReleasesEverything) {
  // Both keys are scheduled before the call, since the test gets control back only when PlayGame
  // returns.
  host.At(0, [] { pc::PushKeystroke(27, 1); });
  host.At(10000, [] { pc::PushKeystroke(' ', 0x39); });
  const ScreenCall next = PlayGame(5, 1, 30);
  EXPECT_EQ(next.screen, Screen::MainMenu);
  EXPECT_EQ(next.lives, 5);
  EXPECT_EQ(next.startLevel, 1);
  EXPECT_EQ(next.speed, 30);
  EXPECT_EQ(pc::State().heapInUse, 0u);
  EXPECT_FALSE(pc::PointerShown());
  EXPECT_EQ(ReadFile("records.dat"), records);
  EXPECT_EQ(pc::State().dac[0], 0) << "faded out";
}

// A file that is there but holds no records ends the program with 100, a missing one with 2. The
// order matters: the empty file is tried first and then removed.
TEST_F(PlayGameTest, RecordFileProblemsEndTheProgramBeforeTheGame) {
  WriteFile("records.dat", std::vector<uint8_t>{});
  EXPECT_EQ(EndCode([] { PlayGame(3, 1, 59); }), 100);
  std::filesystem::remove("records.dat");
  EXPECT_EQ(EndCode([] { PlayGame(3, 1, 59); }), 2);
}

}  // namespace
