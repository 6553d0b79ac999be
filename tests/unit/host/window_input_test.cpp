// The window's keys: SDL key events become the same BIOS keystrokes as the runner's key names,
// and the window's own keys never reach the game.
#include "host/window/window_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "host/shared/scancodes.h"
#include "machine_fixture.h"

namespace {

class WindowInputTest : public testing_support::MachineTest {
 protected:
  host::WindowRequest Press(SDL_Keycode code, uint16_t mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = code;
    event.key.keysym.mod = mod;
    return input.Handle(event);
  }

  void Type(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    input.Handle(event);
  }

  // The keystrokes the BIOS buffer holds, taken out of it.
  std::vector<pc::Keystroke> Taken() {
    std::vector<pc::Keystroke> keys;
    pc::Machine& m = pc::State();
    for (; m.keyCount > 0; --m.keyCount) {
      keys.push_back(m.keys[m.keyHead]);
      m.keyHead = static_cast<uint8_t>((m.keyHead + 1) % pc::kKeyboardBufferSize);
    }
    return keys;
  }

  host::WindowInput input{nullptr, true};
};

TEST_F(WindowInputTest, NamedKeysGiveTheKeystrokesOfTheRunnersNames) {
  const struct {
    SDL_Keycode code;
    const char* name;
  } keys[] = {
      {SDLK_ESCAPE, "esc"},     {SDLK_RETURN, "enter"},
      {SDLK_KP_ENTER, "enter"}, {SDLK_BACKSPACE, "backspace"},
      {SDLK_TAB, "tab"},        {SDLK_UP, "up"},
      {SDLK_DOWN, "down"},      {SDLK_LEFT, "left"},
      {SDLK_RIGHT, "right"},    {SDLK_HOME, "home"},
      {SDLK_END, "end"},        {SDLK_PAGEUP, "pgup"},
      {SDLK_PAGEDOWN, "pgdn"},  {SDLK_INSERT, "ins"},
      {SDLK_DELETE, "del"},     {SDLK_F1, "f1"},
      {SDLK_F5, "f5"},          {SDLK_F10, "f10"},
  };
  for (const auto& k : keys) {
    EXPECT_EQ(Press(k.code), host::WindowRequest::None) << k.name;
    pc::Keystroke expected{};
    ASSERT_TRUE(host::NamedKey(k.name, expected.character, expected.scan)) << k.name;
    EXPECT_EQ(Taken(), std::vector<pc::Keystroke>{expected}) << k.name;
  }
  Press(SDLK_F11);
  Press(SDLK_a);  // a letter comes as text
  EXPECT_TRUE(Taken().empty());
}

TEST_F(WindowInputTest, TextAltLettersAndTheWindowsOwnKeys) {
  Type("aZ?\xC3\xA9\xE2\x82\xAC");  // a Z ? é €: the euro sign has no CP437 code
  EXPECT_EQ(Taken(),
            (std::vector<pc::Keystroke>{{'a', 0x1E}, {'Z', 0x2C}, {'?', 0x35}, {0x82, 0}}));

  Press(SDLK_x, KMOD_LALT);
  Type("x");  // SDL's text for Alt+X is no character
  EXPECT_EQ(Taken(), std::vector<pc::Keystroke>{(pc::Keystroke{0, 0x2D})});

  const struct {
    SDL_Keycode code;
    uint16_t mod;
    host::WindowRequest request;
  } own[] = {
      {SDLK_RETURN, KMOD_LALT, host::WindowRequest::ToggleFullScreen},
      {SDLK_F11, KMOD_NONE, host::WindowRequest::ToggleFullScreen},
      {SDLK_F5, KMOD_LCTRL, host::WindowRequest::Screenshot},
      {SDLK_F1, KMOD_LCTRL, host::WindowRequest::Help},
      {SDLK_PAUSE, KMOD_NONE, host::WindowRequest::Pause},
      {SDLK_F12, KMOD_NONE, host::WindowRequest::Pause},
  };
  for (const auto& k : own) {
    EXPECT_EQ(Press(k.code, k.mod), k.request) << SDL_GetKeyName(k.code);
  }
  EXPECT_TRUE(Taken().empty()) << "the window's own keys reach the game";
  EXPECT_EQ(Press(SDLK_F1), host::WindowRequest::None);
  EXPECT_EQ(Taken(), std::vector<pc::Keystroke>{(pc::Keystroke{0, 0x3B})}) << "F1 is the game's";
}

// In a window of 960 x 720: the pointer follows the cursor, but not while the frame changes under
// the cursor after a full-screen toggle: not until the new size comes, nor from then until the
// cursor is put back on the pointer.
class WindowFrameTest : public testing_support::MachineTest {
 protected:
  static void SetUpTestSuite() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void Move(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    input->Handle(event);
  }

  host::WindowRequest Window(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<uint8_t>(id);
    return input->Handle(event);
  }

  static int PointerX() { return pc::Display().pointerX; }

  void SetUp() override {
    MachineTest::SetUp();
    window = SDL_CreateWindow("w", 0, 0, 960, 720, 0);
    ASSERT_NE(window, nullptr);
    input = std::make_unique<host::WindowInput>(window, true);
  }
  void TearDown() override {
    input.reset();
    SDL_DestroyWindow(window);
    MachineTest::TearDown();
  }

  SDL_Window* window = nullptr;
  std::unique_ptr<host::WindowInput> input;
};

TEST_F(WindowFrameTest, PointerStaysWhileTheFrameChangesAfterAToggle) {
  Move(300, 360);
  EXPECT_EQ(PointerX(), 100);
  input->FrameChanging();
  Move(600, 360);
  EXPECT_EQ(PointerX(), 100) << "before the new size";
  EXPECT_EQ(Window(SDL_WINDOWEVENT_SIZE_CHANGED), host::WindowRequest::RedrawWhole);
  Move(600, 360);
  EXPECT_EQ(PointerX(), 100) << "before the cursor is back on the pointer";
  input->FollowDriver();
  Move(600, 360);
  EXPECT_EQ(PointerX(), 200);
}

TEST_F(WindowFrameTest, PauseKeyAndLostFocusAskForAPause) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_PAUSE;
  EXPECT_EQ(input->Handle(key), host::WindowRequest::Pause);
  key.key.repeat = 1;
  EXPECT_EQ(input->Handle(key), host::WindowRequest::None);
  EXPECT_EQ(Window(SDL_WINDOWEVENT_FOCUS_LOST), host::WindowRequest::FocusLost);
  // Held down, the window's own keys give nothing, to the window or the game.
  key.key.keysym.sym = SDLK_RETURN;
  key.key.keysym.mod = KMOD_LALT;
  EXPECT_EQ(input->Handle(key), host::WindowRequest::None);
  EXPECT_EQ(pc::Display().keystrokesWaiting, 0);
}

}  // namespace
