// Pictures, palettes and sprites from their files; fades, the wipe and sprite drawing.
#include <cstring>
#include <numeric>

#include "graphics/palette.h"
#include "graphics/pictures.h"
#include "graphics/sprites.h"
#include "graphics/video.h"
#include "machine_fixture.h"
#include "pc/pc.h"

namespace {

using testing_support::MachineTest;

// Records every complete DAC load with the machine time at which it was made.
class DacRecorder : public testing_support::TestHost {
 public:
  // Captures before time moves on, so a load is recorded at the first idle point after it. Loads
  // with no idle point between them are recorded as one, with the last contents.
  void Idle(uint64_t until) override {
    Capture();
    TestHost::Idle(until);
  }
  // Goes by the load counter and not by the colours, so a load that repeats the same palette is
  // still recorded. A test calls this once more after a fade, because no idle point follows the
  // last load.
  void Capture() {
    if (pc::State().dacLoads != seen) {
      seen = pc::State().dacLoads;
      loads.emplace_back(pc::State().dac, pc::State().dac + 768);
    }
  }
  uint32_t seen = 0;
  std::vector<std::vector<uint8_t>> loads;
};

class GraphicsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The recorder takes the place of the fixture's host, so that the idle points of the code
    // under test pass through its Idle.
    pc::AttachHost(&dac);
    SetGraphicsMode();
    // Leaves out the loads made up to here, so that a test finds its own.
    dac.seen = pc::State().dacLoads;
  }
  DacRecorder dac;
};

// A block is two size bytes, width and height, and then the pixels: 3 by 2 takes 2 + 3 * 2 = 8
// bytes, and the trailing 99 stays in the file. The largest, 255 by 255, takes 65027 bytes. The
// second argument is the byte offset of the record in its file, as 212 in the font shows.
TEST_F(GraphicsTest, SpriteBlocksAreCopiesOfTheirRecords) {
  WriteFile("s.spr", std::vector<uint8_t>{3, 2, 1, 2, 3, 4, 5, 6, 99});
  Sprite* s = nullptr;
  LoadSprite("S.SPR", 0, s);
  EXPECT_EQ(std::vector<uint8_t>(s, s + 8), (std::vector<uint8_t>{3, 2, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(pc::State().heapInUse, 8u);
  FreeSprite(s);
  EXPECT_EQ(pc::State().heapInUse, 0u);

  std::vector<uint8_t> big(2 + 255 * 255, 7);
  big[0] = big[1] = 255;
  WriteFile("big.spr", big);
  LoadSprite("big.spr", 0, s);
  EXPECT_EQ(pc::State().heapInUse, 255u * 255u + 2u);
  FreeSprite(s);

  std::vector<uint8_t> font(300, 0);
  font[212] = 2;
  font[213] = 1;
  font[214] = 42;
  font[215] = 43;
  WriteFile("f.fnt", font);
  LoadSprite("f.fnt", 212, s);
  EXPECT_EQ(std::vector<uint8_t>(s, s + 4), (std::vector<uint8_t>{2, 1, 42, 43}));
  FreeSprite(s);
}

TEST_F(GraphicsTest, PicturesAndPalettesLoadTheirRecordAndNothingElse) {
  std::vector<uint8_t> picture(64010);
  std::iota(picture.begin(), picture.end(), uint8_t{0});
  WriteFile("long.dib", picture);
  ScreenBuffer* b = nullptr;
  LoadImage("long.dib", 0, b);
  EXPECT_EQ(std::memcmp(b->pixel, picture.data(), 64000), 0);
  ShowImage(b);
  std::vector<uint8_t> shown(pc::VideoMemory(), pc::VideoMemory() + 64000);
  // Cleared so that what ShowImage left cannot pass for the work of PresentBuffer.
  std::memset(pc::VideoMemory(), 0, 64000);
  PresentBuffer(b);
  EXPECT_EQ(std::vector<uint8_t>(pc::VideoMemory(), pc::VideoMemory() + 64000), shown);
  FreeImage(b);

  std::vector<uint8_t> pal(768, 80);  // above 63: kept as stored
  WriteFile("x.pal", pal);
  // LoadPalette changes CurrentPalette but not the DAC; the colours on the screen wait for a fade.
  const std::vector<uint8_t> before(pc::State().dac, pc::State().dac + 768);
  LoadPalette("x.pal", 0);
  EXPECT_EQ(CurrentPalette.value[767], 80);
  EXPECT_EQ(std::vector<uint8_t>(pc::State().dac, pc::State().dac + 768), before);

  // One byte less than a picture's 64000 already ends the program.
  WriteFile("short.dib", std::vector<uint8_t>(63999));
  EXPECT_EQ(EndCode([] {
              ScreenBuffer* s = nullptr;
              LoadImage("short.dib", 0, s);
            }),
            100);
  EXPECT_EQ(EndCode([] { LoadPalette("none.pal", 0); }), 2);
}

TEST_F(GraphicsTest, FadesMakeStepsPlusOneLoadsOneRefreshEach) {
  std::memset(CurrentPalette.value, 63, 768);
  const uint64_t start = pc::Clock();
  FadeIn(150);
  dac.Capture();
  ASSERT_EQ(dac.loads.size(), 151u);
  // Step i of 150 gives 63 * i / 150, rounded down: step 2 gives 0.84, so 0, step 3 gives 1.26, so
  // 1, and step 75 gives 31.5, so 31.
  const std::pair<int, uint8_t> values[] = {{0, 0}, {2, 0}, {3, 1}, {75, 31}, {150, 63}};
  for (const auto& [i, v] : values) EXPECT_EQ(dac.loads[static_cast<size_t>(i)][0], v) << i;
  // The first load went into the retrace under way; each further one waited for the next.
  EXPECT_EQ(pc::Clock() - start, 150u * pc::kRefreshUs - start % pc::kRefreshUs);

  dac.loads.clear();
  FadeOut(30);
  dac.Capture();
  ASSERT_EQ(dac.loads.size(), 31u);
  EXPECT_EQ(dac.loads.front(), std::vector<uint8_t>(768, 63));
  EXPECT_EQ(dac.loads.back(), std::vector<uint8_t>(768, 0));
  // The fade scales what it sends to the DAC and leaves CurrentPalette whole, so a later FadeIn
  // can bring the colours back.
  EXPECT_EQ(CurrentPalette.value[0], 63);
}

TEST_F(GraphicsTest, FadeCountsAtTheirLimits) {
  std::memset(CurrentPalette.value, 40, 768);
  const uint64_t start = pc::Clock();
  // A negative count makes no load and takes no time, unlike 0, which still loads the end palette
  // once.
  FadeIn(-5);
  FadeOut(-5);
  dac.Capture();
  EXPECT_TRUE(dac.loads.empty());
  EXPECT_EQ(pc::Clock(), start);
  FadeIn(1);
  dac.Capture();
  ASSERT_EQ(dac.loads.size(), 2u);
  EXPECT_EQ(dac.loads[0], std::vector<uint8_t>(768, 0));
  EXPECT_EQ(dac.loads[1], std::vector<uint8_t>(768, 40));
  dac.loads.clear();
  FadeIn(0);  // no division by zero: the end palette, once
  dac.Capture();
  ASSERT_EQ(dac.loads.size(), 1u);
  EXPECT_EQ(dac.loads[0], std::vector<uint8_t>(768, 40));
  dac.loads.clear();
  FadeOut(0);
  dac.Capture();
  ASSERT_EQ(dac.loads.size(), 1u);
  EXPECT_EQ(dac.loads[0], std::vector<uint8_t>(768, 0));
  FadeIn(1);
  BlackPalette();
  dac.Capture();
  // Looks at the last load alone, since the list still holds earlier ones and BlackPalette may
  // share a capture with the load before it.
  EXPECT_EQ(dac.loads.back(), std::vector<uint8_t>(768, 0));
  EXPECT_EQ(CurrentPalette.value[5], 40);
}

TEST_F(GraphicsTest, CurtainBlanksEveryRowInHundredAndOneWaits) {
  // Any colour but 0 will do: a row the curtain missed would keep its 9.
  std::memset(pc::VideoMemory(), 9, 64000);
  const uint64_t start = pc::Clock();
  CloseCurtain();
  EXPECT_EQ(pc::Clock() - start, 101u * 30000u);
  EXPECT_EQ(std::vector<uint8_t>(pc::VideoMemory(), pc::VideoMemory() + 64000),
            std::vector<uint8_t>(64000, 0));
}

// The offset is y * 320 + x - 1, so (320, 199) is 63680 + 319 = 63999, the last byte. DrawSprite,
// in contrast, counts columns from 0.
TEST_F(GraphicsTest, PutPixelCountsColumnsFromOne) {
  PutPixel(1, 0, 5);
  PutPixel(320, 199, 6);
  PutPixel(1, 1, 7);
  EXPECT_EQ(pc::VideoMemory()[0], 5);
  EXPECT_EQ(pc::VideoMemory()[63999], 6);
  EXPECT_EQ(pc::VideoMemory()[320], 7);
}

TEST_F(GraphicsTest, PresentBufferTakesOneFrame) {
  ScreenBuffer* b = AllocateScreenBuffer();
  const uint64_t start = pc::Clock();
  PresentBuffer(b);
  EXPECT_EQ(pc::Clock() - start, pc::kFrameUs);
  FreeImage(b);
}

// The position is signed, so a sprite can start left of or above the screen. An expected value of
// 0xEE marks a byte that must stay untouched, under a 0 pixel or past an edge.
struct Drawn {
  int16_t x, y;
  std::vector<uint8_t> sprite;
  std::vector<std::pair<int, uint8_t>> expected;  // offset, value
};

TEST(DrawSpriteTest, WritesNonZeroPixelsAndClipsAtTheScreen) {
  // Offsets are y * 320 + x. At (318, 0) the third pixel would fall on offset 320, the start of
  // the next row, and must be dropped, not wrapped. At x = -3 the first three pixels are cut and
  // the fourth lands on offset 0. At (312, 1) eight of ten columns fit, 632 to 639, and the last
  // of these is a 0 pixel. A sprite of width 0 draws nothing.
  const Drawn cases[] = {
      {319, 199, {1, 1, 5}, {{63999, 5}}},
      {10, 20, {2, 2, 1, 0, 0, 2}, {{6410, 1}, {6731, 2}, {6411, 0xEE}, {6730, 0xEE}}},
      {318, 0, {3, 1, 1, 2, 3}, {{318, 1}, {319, 2}, {320, 0xEE}}},
      {-1, -1, {2, 2, 1, 2, 3, 4}, {{0, 4}}},
      {0, 199, {1, 3, 8, 9, 9}, {{63680, 8}}},
      {5, 5, {0, 4}, {}},
      {-3,
       0,
       {12, 1, 1, 2, 3, 4, 0, 6, 7, 8, 0, 10, 11, 12},
       {{0, 4},
        {1, 0xEE},
        {2, 6},
        {3, 7},
        {4, 8},
        {5, 0xEE},
        {6, 10},
        {7, 11},
        {8, 12},
        {9, 0xEE}}},
      {312,
       1,
       {10, 1, 9, 0, 9, 9, 9, 9, 9, 0, 9, 9},
       {{632, 9}, {633, 0xEE}, {634, 9}, {635, 9}, {636, 9}, {637, 9}, {638, 9}, {639, 0xEE}}},
  };
  for (const Drawn& c : cases) {
    // Guard bytes around the buffer show any write outside it.
    std::vector<uint8_t> memory(64000 + 2 * 512, 0xEE);
    auto* target = reinterpret_cast<ScreenBuffer*>(memory.data() + 512);
    DrawSprite(c.x, c.y, c.sprite.data(), target);
    DrawSprite(c.x, c.y, c.sprite.data(), target);  // twice is the same as once
    for (const auto& [offset, value] : c.expected) {
      EXPECT_EQ(target->pixel[offset], value) << c.x << "," << c.y << " @" << offset;
    }
    // Counts over the guard bytes too, so a write at an offset the case does not list also fails:
    // the 2 by 2 sprite at (10, 20) must change exactly two bytes.
    size_t changed = 0;
    for (const uint8_t b : memory) changed += b != 0xEE;
    EXPECT_EQ(changed, std::count_if(c.expected.begin(), c.expected.end(),
                                     [](auto& e) { return e.second != 0xEE; }))
        << c.x << "," << c.y;
  }
}

}  // namespace
