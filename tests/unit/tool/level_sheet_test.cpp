// The level sheet shows each level exactly as the game presents it when the level starts: the
// same pixels in the playfield, and the same number and name in the panel.
#include <array>

#include "game/play.h"
#include "machine_fixture.h"
#include "pc/input_calls.h"
#include "pc/pc.h"
#include "tool/level_sheet.h"
#include "tool/png_file.h"
#include "tool_fixture.h"

namespace {

namespace fs = std::filesystem;
using tool_testing::ToolTest;

using Frame = std::array<uint8_t, 64000>;

// What the game shows half a second into the level that a game started at startLevel begins
// with: the ball still held, the bricks untouched.
Frame GameFrameAtLevelStart(const fs::path& data, int16_t startLevel) {
  const fs::path old = fs::current_path();
  fs::current_path(data);
  pc::Boot();
  host::SetCurrentDirectory({"."});
  testing_support::TestHost host;
  pc::AttachHost(&host);
  Frame frame{};
  host.At(500, [&] {
    std::copy_n(pc::VideoMemory(), frame.size(), frame.begin());
    pc::PushKeystroke(27, 1);
  });
  host.At(20000, [] { pc::PushKeystroke(' ', 0x39); });  // leaves the high-score table
  PlayGame(3, startLevel, 59);
  pc::AttachHost(nullptr);
  pc::Boot();
  fs::current_path(old);
  return frame;
}

// The screen without what moves or counts: the playfield above the paddle's band, and the
// panel from the level number down.
bool InPlayfieldOrLevelTexts(int x, int y) {
  return (x < 200 && y < 160) || (x >= 200 && y >= 100);
}

TEST_F(ToolTest, EachLevelOfTheSheetIsTheFrameTheGamePresentsAtItsStart) {
  const fs::path play = StandardCopy("play");
  const tool::LevelPictures levels = tool::DrawLevels(play / "fases.txt", {play});
  ASSERT_EQ(levels.frames.size(), 14u);
  for (size_t n = 0; n < levels.frames.size(); ++n) {
    const Frame game = GameFrameAtLevelStart(play, static_cast<int16_t>(n + 1));
    int differing = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const auto at = static_cast<size_t>(x + 320 * y);
        if (InPlayfieldOrLevelTexts(x, y) && game[at] != levels.frames[n][at]) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "level " << n + 1;
  }
}

TEST_F(ToolTest, TheSheetPutsTheLevelsThreeToARowInTheGamesPalette) {
  const fs::path data = StandardCopy("data"), out = Dir("out");
  Write(data / "four.txt",
        "01\r\nA\r\nR\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n02\r\nB\r\nG\r\n\r\n\r\n"
        "\r\n\r\n\r\n\r\n\r\n03\r\nC\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n04\r\nD"
        "\r\nN\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nEN\r\n");
  const tool::LevelPictures levels = tool::DrawLevels(data / "four.txt", {data});
  ASSERT_EQ(levels.frames.size(), 4u);
  tool::WriteLevelSheet(levels, out / "sheet.png");
  const tool::PngPixels png = tool::ReadPng((out / "sheet.png").string());
  EXPECT_EQ(png.width, 3 * 320 + 2 * 4);
  EXPECT_EQ(png.height, 2 * 200 + 4);
  // Level 4's top left brick, "N", at the start of the second row of levels.
  const int x = 18, y = 204 + 20;
  EXPECT_EQ(png.indices[static_cast<size_t>(x + png.width * y)],
            levels.frames[3][static_cast<size_t>(x + 320 * 20)]);
  const std::vector<uint8_t> palette = Read(data / "Trompe.pal");
  for (size_t k = 0; k < 768; ++k) ASSERT_EQ(tool::DacValue(png.rgb[k]), palette[k]);
}

}  // namespace
