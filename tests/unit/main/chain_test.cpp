// The real screens, chained: hundreds of trips from the menu into every screen and back leave
// the stack and the heap as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data_files.h"
#include "graphics/video.h"
#include "input/mouse.h"
#include "machine_fixture.h"
#include "main/chain.h"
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

constexpr uint8_t kMenu = 1, kCredits = 2, kConfig = 3, kFondo = 4;
constexpr uint8_t kFull = 40;  // every fixture palette: all 768 values

// Plays the screens as a player would: waits at each idle point until the expected screen is up
// with the pointer shown, then clicks what the plan says.
class Player : public pc::Host {
 public:
  enum class Step { Menu, Credits, Config, InfoPage1, InfoPage2Reset, InfoPage2, Done };

  explicit Player(int trips) : trips_(trips) {}

  void Idle(uint64_t until) override {
    // A chain that stops answering fails the test instead of hanging it.
    if (until > 3600'000'000u) throw pc::Fault{"the chain never ended"};
    pc::AdvanceClock(until);
    deepest_ = std::min(deepest_, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
    const pc::Machine& m = pc::State();
    const bool shown = pc::PointerShown() && m.dac[0] == kFull;
    switch (step_) {
      case Step::Menu:
        if (m.vram[0] != kMenu || !shown) return;
        menuHeap.push_back(m.heapInUse);
        // How deep the trip just ended went, screen and menu, by the kind of screen it chose.
        if (trip_ > 0) deepest[kind_].push_back(deepest_);
        deepest_ = UINTPTR_MAX;
        if (trip_ == trips_) {
          pc::PushKeystroke(27, 1);
          step_ = Step::Done;
          return;
        }
        // Mostly credits and configuration; now and then the instructions (back on page 1) or
        // the greetings (both pages), whose text costs a font file opening a character.
        kind_ = trip_ % 40 == 19 ? 2 : trip_ % 40 == 39 ? 3 : trip_ % 2;
        ++trip_;
        switch (kind_) {
          case 0:
            Click(160, 153);
            step_ = Step::Credits;
            return;
          case 1:
            Click(160, 133);
            step_ = Step::Config;
            return;
          case 2:
            Click(160, 113);
            back_ = true;
            step_ = Step::InfoPage1;
            return;
          default:
            Click(160, 174);
            back_ = false;
            step_ = Step::InfoPage1;
            return;
        }
      case Step::Credits:
        if (m.vram[0] != kCredits || !shown) return;
        Click(160, 170);
        step_ = Step::Menu;
        return;
      case Step::Config:
        if (m.vram[0] != kConfig) return;
        Click(50, 180);
        step_ = Step::Menu;
        return;
      case Step::InfoPage1:
        if (m.vram[0] != kFondo || !shown) return;
        Click(back_ ? 50 : 260, 180);
        step_ = back_ ? Step::Menu : Step::InfoPage2Reset;
        return;
      case Step::InfoPage2Reset:
        if (!pc::PointerShown()) step_ = Step::InfoPage2;
        return;
      case Step::InfoPage2:
        if (!shown) return;
        Click(50, 180);
        step_ = Step::Menu;
        return;
      case Step::Done:
        return;
    }
  }

  void ConsoleOutput(std::string_view) override {}

  std::vector<uint32_t> menuHeap;
  std::vector<uintptr_t> deepest[4];

 private:
  static void Click(int x, int y) {
    pc::MouseSetButtons(0);
    pc::MouseMoveTo(2 * x, y);
    pc::MouseSetButtons(1);
  }

  const int trips_;
  int trip_ = 0;
  int kind_ = 0;
  bool back_ = false;
  Step step_ = Step::Menu;
  uintptr_t deepest_ = UINTPTR_MAX;
};

class ChainTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    WriteFile("menus.dib", PictureFile(kMenu));
    WriteFile("creditos.dib", PictureFile(kCredits));
    WriteFile("config.dib", PictureFile(kConfig));
    WriteFile("fondo.dib", PictureFile(kFondo));
    for (const char* name : {"menus.pal", "creditos.pal", "trompe.pal"}) {
      WriteFile(name, PaletteFile(kFull));
    }
    WriteFile("S_Barra.spr", PixelSprite(9));
    WriteFile("S_Number.spr", PixelSprite(7));
    // One-pixel glyphs: the pages draw quickly but through the real font files.
    WriteFile("fuentep.fnt", FontFile(kFont1Record, 50));
    WriteFile("fuentemp.fnt", FontFile(kFont3Record, 50));
    SetGraphicsMode();
  }
};

TEST_F(ChainTest, ManyTripsThroughEveryScreenKeepStackAndHeap) {
  constexpr int kTrips = 200;
  Player player(kTrips);
  pc::AttachHost(&player);
  RunScreenChain({Screen::MainMenu, 3, 1, 59, 0});
  pc::AttachHost(&host);

  EXPECT_EQ(pc::State().mode, 0x03) << "ended through the closing screen";
  EXPECT_EQ(pc::State().heapInUse, 0u);
  ASSERT_EQ(player.menuHeap.size(), kTrips + 1u);
  for (const uint32_t heap : player.menuHeap) ASSERT_EQ(heap, 64000u);
  // Every trip into a screen reaches exactly as deep into the stack as the first one did.
  for (const std::vector<uintptr_t>& trips : player.deepest) {
    ASSERT_GE(trips.size(), 5u);
    for (size_t trip = 1; trip < trips.size(); ++trip) ASSERT_EQ(trips[trip], trips[0]) << trip;
  }
}

}  // namespace
