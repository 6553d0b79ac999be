// The intro on fixture pictures: the keys it throws away and the one it leaves for the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "data_files.h"
#include "graphics/screenbuffer.h"
#include "graphics/video.h"
#include "machine_fixture.h"
#include "main/intro.h"
#include "pc/input_calls.h"
#include "pc/pc.h"
#include "runtime/keys.h"

namespace {

using testing_support::MachineTest;
using testing_support::PaletteFile;
using testing_support::PictureFile;

class IntroTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    WriteFile("logotipo.dib", PictureFile(1));
    WriteFile("logotipo.pal", PaletteFile(20));
    WriteFile("presenta.dib", PictureFile(2));
    WriteFile("presenta.pal", PaletteFile(30));
    SetGraphicsMode();
    host.At(600'000, [] { throw pc::Fault{"the intro never ended"}; });
  }

  static bool DacIs(uint8_t value) {
    const uint8_t* dac = pc::State().dac;
    return std::all_of(dac, dac + 768, [value](uint8_t v) { return v == value; });
  }
};

TEST_F(IntroTest, EachPictureHoldsItsWaitThenEndsAtThePendingKey) {
  // Keys during the logo's fade-in are thrown away; one during its wait ends it right after the
  // wait; the one that ends the presentation stays pending.
  host.At(100, [] { pc::PushKeystroke('x', 0x2D); });
  host.At(3000, [] { pc::PushKeystroke('y', 0x15); });
  host.At(9000, [] { pc::PushKeystroke(27, 0x01); });
  const uint32_t loadsBefore = pc::State().dacLoads;
  ShowIntro();

  EXPECT_EQ(pc::State().dacLoads - loadsBefore, 1u + 151 + 101 + 31 + 201);
  EXPECT_TRUE(DacIs(0));
  EXPECT_EQ(pc::State().vram[0], 2) << "the presentation stays in video memory";
  EXPECT_EQ(CurrentPalette.value[0], 30);
  EXPECT_EQ(pc::State().heapInUse, 0u);
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_FALSE(KeyPressed());
  // Logo: black load, 151 fade-in loads, 3 s, 101 fade-out loads; title: 31 loads, 5 s, then
  // the key at 9 s is already pending, 201 loads. A load waits for the next refresh.
  const double refresh = pc::kRefreshUs / 1000.0;
  const double end = 152 * refresh + 3000 + 101 * refresh + 31 * refresh + 5000 + 201 * refresh;
  EXPECT_NEAR(static_cast<double>(pc::Clock()) / 1000.0, end, 5 * refresh);
}

TEST_F(IntroTest, ASecondCodeHeldByTheKeyReadEndsBothPicturesAfterTheirWaits) {
  // A function key ended the notice with its first code; its scan code is still due.
  pc::PushKeystroke(0, 0x3B);
  EXPECT_EQ(ReadKey(), 0);
  ShowIntro();
  const double refresh = pc::kRefreshUs / 1000.0;
  const double end = 152 * refresh + 3000 + 101 * refresh + 31 * refresh + 5000 + 201 * refresh;
  EXPECT_NEAR(static_cast<double>(pc::Clock()) / 1000.0, end, 5 * refresh);
  EXPECT_EQ(ReadKey(), 0x3B);
}

}  // namespace
