// The menu screens run on fixture pictures: what each returns, the texts the menu leaves on the
// text screen, and the paths without a mouse driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_files.h"
#include "graphics/video.h"
#include "input/mouse.h"
#include "machine_fixture.h"
#include "menus/config.h"
#include "menus/credits.h"
#include "menus/info.h"
#include "menus/menu.h"
#include "pc/input_calls.h"
#include "pc/pc.h"
#include "screen_common/screen_call.h"

namespace {

using testing_support::FontFile;
using testing_support::kFont1Record;
using testing_support::kFont3Record;
using testing_support::MachineTest;
using testing_support::PaletteFile;
using testing_support::PictureFile;
using testing_support::PixelSprite;

// Each picture has its own colour, so a single pixel of video memory tells which screen is up.
constexpr uint8_t kMenuColour = 1, kCreditsColour = 2, kConfigColour = 3, kFondoColour = 4;

class ScreensTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    SetGraphicsMode();  // as start-up leaves it
    // A screen that never returns fails its test instead of hanging it.
    host.At(600'000, [] { throw pc::Fault{"the screen never returned"}; });
    WriteFile("menus.dib", PictureFile(kMenuColour));
    WriteFile("creditos.dib", PictureFile(kCreditsColour));
    WriteFile("config.dib", PictureFile(kConfigColour));
    WriteFile("fondo.dib", PictureFile(kFondoColour));
    for (const char* name : {"menus.pal", "creditos.pal", "trompe.pal"}) {
      // All palettes hold the same value: a DAC entry of 40 means fully faded in and 0 means faded
      // out.
      WriteFile(name, PaletteFile(40));
    }
    WriteFile("S_Barra.spr", PixelSprite(9));
    WriteFile("S_Number.spr", PixelSprite(7));
    // Glyph pixels get colour 50, which no picture uses, so text can be told from its background.
    WriteFile("fuentep.fnt", FontFile(kFont1Record, 50));
    WriteFile("fuentemp.fnt", FontFile(kFont3Record, 50));
  }

  // A click as the driver reports it: a movement, a press and a release at (x, y).
  void ClickAt(uint64_t ms, int x, int y) {
    // The driver counts two horizontal units per pixel, hence 2 * x. Press and release happen in
    // the same event, so a screen has to react to the flag the press leaves behind; polling the
    // button itself would miss the click.
    host.At(ms, [x, y] {
      pc::MouseMoveTo(2 * x, y);
      pc::MouseSetButtons(1);
      pc::MouseSetButtons(0);
    });
  }

  // The console output as lines, without their CR LF.
  std::vector<std::string> ConsoleLines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    // After the loop, start stands just behind the last line break. Anything left beyond it is
    // text without a break, which the check below reports.
    for (size_t end; (end = host.console.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      lines.push_back(host.console.substr(start, end - start));
    }
    EXPECT_EQ(start, host.console.size()) << "a line without its line break";
    return lines;
  }

  // Compares all five fields, so a test also notices a setting or page set changed by mistake.
  static bool Same(const ScreenCall& a, const ScreenCall& b) {
    return a.screen == b.screen && a.lives == b.lives && a.startLevel == b.startLevel &&
           a.speed == b.speed && a.pageSet == b.pageSet;
  }
};

TEST_F(ScreensTest, MenuEntriesStartTheirScreensWithTheSettingsUnchanged) {
  // The settings 2, 5 and 100 differ from the usual 3, 1 and 59, so a menu that returned defaults
  // would fail. The second and fifth entries open the same screen and differ only in the page set,
  // 2 or 1.
  const struct {
    int x, y;
    ScreenCall call;
  } cases[] = {
      {160, 93, {Screen::PlayGame, 2, 5, 100, 0}},
      {160, 113, {Screen::InfoScreens, 2, 5, 100, 2}},
      {160, 133, {Screen::ConfigScreen, 2, 5, 100, 0}},
      {160, 153, {Screen::CreditsScreen, 2, 5, 100, 0}},
      {160, 174, {Screen::InfoScreens, 2, 5, 100, 1}},
  };
  for (const auto& c : cases) {
    // The clock runs on from case to case, so the click is set relative to now; the clock counts
    // microseconds and is divided by 1000 for the schedule.
    ClickAt(pc::Clock() / 1000 + 2000, c.x, c.y);
    const ScreenCall call = MainMenu(2, 5, 100);
    EXPECT_TRUE(Same(call, c.call)) << c.x << "," << c.y;
    EXPECT_EQ(pc::State().heapInUse, 0u);
    EXPECT_EQ(pc::State().dac[0], 0) << "faded out";
    EXPECT_TRUE(pc::PointerShown()) << "left shown for the next screen";
  }
}

TEST_F(ScreensTest, EscWinsOverAClickInTheSamePass) {
  // Click and key arrive in one event, so the menu finds both waiting in the same pass. The click
  // is on the first entry and would otherwise start the game.
  host.At(2000, [] {
    pc::MouseMoveTo(2 * 160, 93);
    pc::MouseSetButtons(1);
    pc::PushKeystroke(27, 1);
  });
  const ScreenCall call = MainMenu(3, 1, 59);
  EXPECT_EQ(call.screen, Screen::None);
  EXPECT_EQ(pc::State().mode, 0x03);
}

TEST_F(ScreensTest, ClosingScreen) {
  // Both keys are queued before the menu starts. If the first one were left in the buffer, Esc
  // would never be reached and the time limit from SetUp would fail the test.
  pc::PushKeystroke('x', 0x2D);  // another key is read and dropped
  pc::PushKeystroke(27, 1);
  EXPECT_EQ(MainMenu(3, 1, 59).screen, Screen::None);
  EXPECT_EQ(pc::State().mode, 0x03);
  EXPECT_EQ(pc::State().heapInUse, 0u);
  EXPECT_EQ(pc::State().mouse.handler, nullptr) << "handler removed";
  EXPECT_FALSE(pc::PointerShown());

  const std::string longRule(60, '\xC4');
  // The short rule is centred with blanks to the full width: 9 + 40 + 11 = 60.
  const std::string shortRule =
      std::string(9, ' ') + std::string(40, '\xC4') + std::string(11, ' ');
  const std::vector<std::string> lines = ConsoleLines();
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], longRule);
  // The literal is split after each accented byte because the f and the d that follow are hex
  // digits and would join the escape.
  EXPECT_TRUE(
      lines[1].starts_with("  Trompelino. Ver. 1.0  Gr\xA0"
                           "ficos y c\xA2"
                           "digo 100% "));
  EXPECT_EQ(lines[2], longRule);
  EXPECT_EQ(lines[6], shortRule);
  EXPECT_EQ(lines[12], shortRule);
  EXPECT_EQ(lines[16], "");
  EXPECT_EQ(lines[17], longRule);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i != 16) {
      EXPECT_EQ(lines[i].size(), 60u) << "line " << i + 1;
    }
  }
  // The lines are joined because the check only needs one of them to contain the text.
  const std::string addresses = lines[5] + lines[8] + lines[13] + lines[14];
  EXPECT_NE(addresses.find("example.org"), std::string::npos);
  // The screen shows it too, the cursor at the start of line 19.
  EXPECT_EQ(pc::State().text[1][2][0], 'T');
  // Rows count from 0, so 18 lines that each end in a line break leave the cursor in row 18.
  EXPECT_EQ(pc::State().cursorRow, 18);
  EXPECT_EQ(pc::State().cursorColumn, 0);
}

TEST_F(ScreensTest, MenuWithoutDriverWritesTheErrorText) {
  pc::PlugMouse(false);
  // The count is taken before the call, since SetUp may already have loaded a palette; an
  // unchanged count proves that no fade ran.
  const uint32_t loads = pc::State().dacLoads;
  EXPECT_EQ(MainMenu(3, 1, 59).screen, Screen::None);
  EXPECT_EQ(pc::State().mode, 0x03);
  EXPECT_EQ(pc::State().dacLoads, loads) << "no fade";
  const std::vector<std::string> expected = {
      " Error: Driver de rat\xA2n no instalado o no compatible ", "",
      "        Este programa necesita rat\xA2n. Perdone las molestias "};
  // The whole output is compared, so no line of the normal closing text may appear next to the
  // error.
  EXPECT_EQ(ConsoleLines(), expected);
  EXPECT_EQ(expected[0].size(), 53u);
  EXPECT_EQ(expected[2].size(), 60u);
}

TEST_F(ScreensTest, InfoScreensWithoutDriverLeaveItToTheMenu) {
  pc::PlugMouse(false);
  const uint32_t loads = pc::State().dacLoads;
  const ScreenCall call = InfoScreens(4, 2, 30, 1);
  // The result leads to the menu instead of ending the chain, with the settings kept and the page
  // set back to 0. Run without a driver, the menu then writes the error text and ends.
  EXPECT_TRUE(Same(call, {Screen::MainMenu, 4, 2, 30, 0}));
  EXPECT_EQ(pc::State().heapInUse, 0u);
  EXPECT_EQ(pc::State().dacLoads, loads) << "nothing shown";
}

TEST_F(ScreensTest, InfoScreensEndTheProgramWhenTheDriverGoesBeforePage2) {
  // The driver disappears in the same event that clicks the continue button. Page 1 has therefore
  // come up normally, and the loss is met on the way to page 2.
  host.At(2000, [] {
    pc::PlugMouse(false);
    pc::MouseMoveTo(2 * 250, 180);
    pc::MouseSetButtons(1);
  });
  const ScreenCall call = InfoScreens(3, 1, 59, 2);
  EXPECT_EQ(call.screen, Screen::None);
  // Unlike the menu's own exit, this path returns None without going back to text mode 0x03.
  EXPECT_EQ(pc::State().mode, 0x13);
  EXPECT_EQ(pc::State().vram[0], kFondoColour);
  // Both page sets begin a text line at column 15, row 25 of their first page, so this pixel shows
  // whether page 1 is still there.
  EXPECT_EQ(pc::State().vram[15 + 320 * 25], 50) << "page 1 still on screen";
  EXPECT_EQ(pc::State().dac[0], 40) << "not faded out";
}

TEST_F(ScreensTest, InfoPage1BackAndContinue) {
  // Back on page 1: no page 2. Continue, then either button on page 2: the menu.
  ClickAt(2000, 50, 180);
  EXPECT_TRUE(Same(InfoScreens(3, 1, 59, 2), {Screen::MainMenu, 3, 1, 59, 0}));
  EXPECT_EQ(pc::State().heapInUse, 0u);

  // On page 2 both buttons lead back to the menu, so x runs through the back box and the continue
  // box.
  for (const int x : {50, 260}) {
    const uint64_t now = pc::Clock() / 1000;
    ClickAt(now + 2000, 260, 180);
    // The second click comes three seconds after the first, which leaves time for page 2 to
    // appear.
    ClickAt(now + 5000, x, 180);
    EXPECT_TRUE(Same(InfoScreens(3, 1, 59, 1), {Screen::MainMenu, 3, 1, 59, 0}));
    EXPECT_EQ(pc::State().heapInUse, 0u);
    // The second greetings page has a line at row 15 and none at row 25, so these two pixels tell
    // the pages apart.
    EXPECT_EQ(pc::State().vram[15 + 320 * 25], kFondoColour) << "page 1's text wiped";
    EXPECT_EQ(pc::State().vram[15 + 320 * 15], 50) << "page 2 shown";
  }
}

TEST_F(ScreensTest, CreditsWithoutDriverStillFadeOut) {
  pc::PlugMouse(false);
  const uint32_t loads = pc::State().dacLoads;
  EXPECT_TRUE(Same(CreditsScreen(1, 6, 117), {Screen::MainMenu, 1, 6, 117, 0}));
  // The 61 loads are the fade-out alone; a fade-in would push the count higher.
  EXPECT_EQ(pc::State().dacLoads, loads + 61);
  EXPECT_EQ(pc::State().heapInUse, 0u);
}

TEST_F(ScreensTest, ConfigAppliesTheFlagStillSetFromTheMenuBeforeItFadesIn) {
  // The pointer rests where the menu's entry 3 was clicked, on the start-level 4 box, the flag
  // still set: the first pass changes the start level.
  pc::MouseMoveTo(2 * 215, 130);
  InitMouse();
  ShowMouse();
  SetMouseLimits();
  // Moved a second time because the driver's reset puts the pointer back at its default place,
  // (160, 100). The press must follow this move, or the flag would be set with the pointer
  // elsewhere.
  pc::MouseMoveTo(2 * 215, 130);
  pc::MouseSetButtons(1);
  pc::MouseSetButtons(0);
  // This later click on the exit button ends the screen; it lies outside the value boxes, so the
  // start level of 4 comes from the old flag alone.
  ClickAt(3000, 50, 180);
  const ScreenCall call = ConfigScreen(3, 1, 59);
  EXPECT_TRUE(Same(call, {Screen::MainMenu, 3, 4, 59, 0}));
  EXPECT_EQ(pc::State().heapInUse, 0u);
}

}  // namespace
