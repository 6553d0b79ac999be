#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "host/libretro/libretro_input.h"
#include "host/libretro/libretro_pad.h"
#include "host/libretro/libretro_video.h"
#include "host/shared/picture.h"
#include "host/shared/scancodes.h"

namespace {

using host::PadMode;
using host::PadResponse;

TEST(LibretroPad, VelocityIsTheSharedResponseOneRefreshAStep) {
  struct Case {
    host::PadState pad;
    int frames;
    int fewest, most;  // pixels moved after the frames
  } cases[] = {
      {{.right = true}, 1, 1, 1},            // a d-pad press: one pixel
      {{.stickX = 2000}, 70, 0, 0},          // inside the dead zone
      {{.stickX = 32767}, 70, 250, 420},     // the rim for a second: about the screen
      {{.stickX = -32768}, 70, -420, -250},  // and back
  };
  for (const Case& c : cases) {
    host::PadMemory memory;
    int moved = 0;
    for (int i = 0; i < c.frames; ++i) {
      const host::PadStep step = PadResponse(c.pad, {PadMode::Velocity, 1.0}, memory);
      EXPECT_FALSE(step.absolute);
      moved += step.x;
    }
    EXPECT_GE(moved, c.fewest) << c.pad.stickX;
    EXPECT_LE(moved, c.most) << c.pad.stickX;
  }
}

TEST(LibretroPad, PositionMovesOnlyWhenThePlaceChanges) {
  host::PadMemory memory;
  const host::PadSettings settings{PadMode::Position, 1.0};
  EXPECT_FALSE(PadResponse({}, settings, memory).move);  // at rest from the start: the mouse's
  host::PadStep step = PadResponse({.left = true}, settings, memory);
  EXPECT_TRUE(step.move && step.absolute);
  EXPECT_EQ(step.x, 0);
  EXPECT_EQ(step.y, 100);
  EXPECT_FALSE(PadResponse({.left = true}, settings, memory).move);
  step = PadResponse({.stickX = 32767, .stickY = -32768}, settings, memory);
  EXPECT_EQ(step.x, 319);
  EXPECT_EQ(step.y, 0);
}

TEST(LibretroKeys, KeysBecomeTheBiosKeystrokes) {
  struct Case {
    unsigned keycode;
    uint32_t character;
    uint16_t modifiers;
    bool types;
    pc::Keystroke stroke;
  } cases[] = {
      {RETROK_a, 'a', 0, true, {'a', 0x1E}},
      {RETROK_a, 'A', RETROKMOD_SHIFT, true, {'A', 0x1E}},
      {RETROK_RETURN, '\r', 0, true, {13, host::kScanEnter}},
      {RETROK_ESCAPE, 27, 0, true, {27, host::kScanEsc}},
      {RETROK_BACKSPACE, 8, 0, true, {8, host::kScanBackspace}},
      {RETROK_LEFT, 0, 0, true, {0, host::kScanLeft}},
      {RETROK_F10, 0, 0, true, {0, host::kScanF10}},
      {RETROK_a, 0, RETROKMOD_ALT, true, {0, 0x1E}},
      {RETROK_UNKNOWN, 0x00F1, 0, true, {0xA4, 0}},  // ñ, as typed on a Spanish keyboard
      {RETROK_LSHIFT, 0, RETROKMOD_SHIFT, false, {}},
      {RETROK_UNKNOWN, 0x4E2D, 0, false, {}},  // the PC cannot type it
  };
  for (const Case& c : cases) {
    pc::Keystroke stroke{};
    ASSERT_EQ(host::KeystrokeOfKey(c.keycode, c.character, c.modifiers, stroke), c.types)
        << c.keycode << " " << c.character;
    if (c.types) {
      EXPECT_EQ(stroke, c.stroke) << c.keycode << " " << c.character;
    }
  }
}

// What the frontend's devices answer in the input tests: id by id, per device.
std::map<std::pair<unsigned, unsigned>, int16_t> answers;
int16_t Answer(unsigned port, unsigned device, unsigned, unsigned id) {
  const auto found = answers.find({device, id});
  return port == 0 && found != answers.end() ? found->second : 0;
}

// A slow mouse keeps what it leaves of a step, so that slow motion still moves, on the driver's
// scale (two steps a screen pixel); at 1 a pixel of motion is one of the screen.
TEST(LibretroInput, MouseSpeedScalesMotionAndKeepsTheRest) {
  struct Case {
    int quarters;
    std::vector<int16_t> motion;  // a frame each: the mouse's x (and y)
    std::vector<int> moved;       // and x moved on the driver's scale
  } cases[] = {
      {4, {1, -3, 0}, {2, -6, 0}},       {2, {1, 1, -1, 5}, {1, 1, -1, 5}},
      {1, {1, 1, 1, -3}, {0, 1, 0, -1}},  // a quarter pixel a frame: a step every other frame
      {6, {1, 1, -1}, {3, 3, -3}},       {16, {-2}, {-16}},
  };
  for (const Case& c : cases) {
    host::CoreInput input;
    host::InputSettings settings;
    settings.mouseQuarters = c.quarters;
    for (size_t i = 0; i < c.motion.size(); ++i) {
      answers = {{{RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X}, c.motion[i]},
                 {{RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_Y}, c.motion[i]}};
      const host::FrameInput in = input.Read(Answer, settings);
      EXPECT_EQ(in.move, c.moved[i] != 0) << c.quarters << " frame " << i;
      EXPECT_EQ(in.x, c.moved[i]) << c.quarters << " frame " << i;
      EXPECT_FALSE(in.absolute);
    }
  }
}

// The light gun puts the pointer where it aims while it aims at the picture; its trigger and
// first extra button are the mouse's buttons, Start and Select ESC and Enter once a press.
TEST(LibretroInput, LightGunAimsAndShoots) {
  host::CoreInput input;
  host::InputSettings settings;
  settings.pointer = host::PointerInput::LightGun;
  answers = {{{RETRO_DEVICE_LIGHTGUN, RETRO_DEVICE_ID_LIGHTGUN_SCREEN_X}, -32767},
             {{RETRO_DEVICE_LIGHTGUN, RETRO_DEVICE_ID_LIGHTGUN_SCREEN_Y}, 32767},
             {{RETRO_DEVICE_LIGHTGUN, RETRO_DEVICE_ID_LIGHTGUN_TRIGGER}, 1},
             {{RETRO_DEVICE_LIGHTGUN, RETRO_DEVICE_ID_LIGHTGUN_START}, 1},
             {{RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X}, 50}};  // not the gun's
  host::FrameInput in = input.Read(Answer, settings);
  EXPECT_TRUE(in.move && in.absolute);
  EXPECT_EQ(in.x, 0);
  EXPECT_EQ(in.y, 199);
  EXPECT_EQ(in.buttons, pc::kLeftButton);
  ASSERT_EQ(in.keys.size(), 1u);
  EXPECT_EQ(in.keys[0], host::NamedKeystrokeOf(host::kScanEsc));
  EXPECT_TRUE(in.pressed);

  answers = {{{RETRO_DEVICE_LIGHTGUN, RETRO_DEVICE_ID_LIGHTGUN_SCREEN_X}, 0},
             {{RETRO_DEVICE_LIGHTGUN, RETRO_DEVICE_ID_LIGHTGUN_IS_OFFSCREEN}, 1},
             {{RETRO_DEVICE_LIGHTGUN, RETRO_DEVICE_ID_LIGHTGUN_AUX_A}, 1},
             {{RETRO_DEVICE_LIGHTGUN, RETRO_DEVICE_ID_LIGHTGUN_START}, 1},
             {{RETRO_DEVICE_LIGHTGUN, RETRO_DEVICE_ID_LIGHTGUN_SELECT}, 1}};
  in = input.Read(Answer, settings);
  EXPECT_FALSE(in.move) << "aimed away, the pointer stays";
  EXPECT_EQ(in.buttons, pc::kRightButton);
  ASSERT_EQ(in.keys.size(), 1u) << "Start held is one ESC";
  EXPECT_EQ(in.keys[0], host::NamedKeystrokeOf(host::kScanEnter));
}

}  // namespace

namespace {

// The core's picture, made from the rows that changed, is at every step the picture the window
// shows: through random changes of video memory (the rows it changed counted as the machine
// counts them), the DAC, the pointer and the mode; with the processor's own scans of the rows
// and with those any processor has.
void ChangedRowsMakeTheWholePicture(bool portableScans) {
  host::CoreVideo::PortableScansOnly(portableScans);
  std::vector<uint8_t> vram(pc::kVideoBytes), dac(pc::kDacBytes);
  std::vector<uint64_t> rows(pc::kScreenHeight);
  pc::TextRow text[pc::kTextRows] = {};
  pc::DisplayView view{};
  view.mode = pc::kGraphicsMode;
  view.vram = vram.data();
  view.dac = dac.data();
  view.text = text;
  view.rowChanges = rows.data();
  std::mt19937 random(20);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(below(64));
  host::CoreVideo video;
  for (int step = 0; step < 300; ++step) {
    switch (below(8)) {
      case 0:  // a fade's step: many colours, or one
        for (int n = below(2) == 0 ? 1 : 300; n > 0; --n) {
          dac[static_cast<size_t>(below(pc::kDacBytes))] = static_cast<uint8_t>(below(64));
        }
        break;
      case 1:  // the pointer moves, shows or hides, also past the edges
        view.pointerX = below(340) - 10;
        view.pointerY = below(220) - 10;
        view.pointerShown = below(3) != 0;
        break;
      case 2:
        if (below(6) == 0)
          view.mode = view.mode == pc::kGraphicsMode ? pc::kTextMode : pc::kGraphicsMode;
        text[below(pc::kTextRows)][below(pc::kTextColumns)][0] = static_cast<uint8_t>(below(256));
        break;
      case 3:  // rows written again as they were
        std::fill_n(rows.begin() + below(100), 50, view.changes + 1);
        break;
      default: {  // a sprite's worth of pixels
        const int x = below(pc::kScreenWidth - 10), y = below(pc::kScreenHeight - 10);
        for (int r = 0; r < 10; ++r) {
          for (int c = 0; c < below(11); ++c) {
            vram[static_cast<size_t>((y + r) * pc::kScreenWidth + x + c)] =
                static_cast<uint8_t>(below(256));
          }
          rows[static_cast<size_t>(y + r)] = view.changes + 1;
        }
      }
    }
    ++view.changes;
    const bool pointer = step % 7 != 6;
    ASSERT_TRUE(video.Update(view, pointer));
    const host::Image expected = host::CaptureDisplay(view, pointer);
    ASSERT_EQ(video.Width(), expected.width);
    ASSERT_EQ(video.Height(), expected.height);
    std::vector<uint32_t> want(expected.rgb.size() / 3);
    for (size_t i = 0; i < want.size(); ++i) {
      want[i] = uint32_t{expected.rgb[3 * i]} << 16 | uint32_t{expected.rgb[3 * i + 1]} << 8 |
                expected.rgb[3 * i + 2];
    }
    const auto differs = std::mismatch(want.begin(), want.end(), video.Pixels());
    ASSERT_EQ(differs.first, want.end())
        << "step " << step << ", pixel " << (differs.first - want.begin());
  }
  EXPECT_FALSE(video.Update(view, true));  // nothing changed since
  host::CoreVideo::PortableScansOnly(false);
}

TEST(LibretroVideo, ChangedRowsMakeTheWholePicture) {
  for (const bool portable : {false, true}) {
    SCOPED_TRACE(portable ? "portable scans" : "the processor's scans");
    ChangedRowsMakeTheWholePicture(portable);
  }
}

}  // namespace
