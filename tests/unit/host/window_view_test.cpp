// The window draws only what changed since it last drew; what it then shows must be what a whole
// redraw shows, and that must be the display's own picture scaled into the frame.
#include "host/window/window_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "host/shared/overlay.h"
#include "host/shared/picture.h"

namespace {

struct Display {
  uint8_t mode = pc::kTextMode;
  uint8_t vram[pc::kVideoBytes] = {};
  uint8_t dac[pc::kDacBytes] = {};
  pc::TextRow text[pc::kTextRows] = {};
  bool pointerShown = false;
  int pointerX = 0, pointerY = 0;
  uint64_t changes = 1;
  uint64_t pointerShownUntil = 0;
  mutable uint64_t rowChanges[pc::kScreenHeight] = {};

  pc::DisplayView View() const {
    // Every row counts as changed at every change, as when the program takes video memory.
    std::fill(std::begin(rowChanges), std::end(rowChanges), changes);
    return {mode,
            vram,
            dac,
            text,
            0,
            0,
            pointerShown,
            pointerX,
            pointerY,
            2 * pointerX,
            0,
            changes,
            pointerShownUntil,
            rowChanges};
  }
};

class WindowViewTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  // body with a view in a 960 x 720 window of its own.
  static void InWindow(const std::function<void(SDL_Window*, host::WindowView&)>& body) {
    SDL_Window* window = SDL_CreateWindow("w", 0, 0, 960, 720, 0);
    ASSERT_NE(window, nullptr);
    {
      host::WindowView view(window);
      body(window, view);
    }
    SDL_DestroyWindow(window);
  }

  // The window's pixel at (x, y) as 8-bit RGB.
  static std::vector<uint8_t> Rgb(SDL_Window* window, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    uint32_t pixel = 0;
    std::memcpy(&pixel, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, s->format, &r, &g, &b);
    return {r, g, b};
  }

  static bool SameSurfaces(SDL_Window* a, SDL_Window* b) {
    SDL_Surface* sa = SDL_GetWindowSurface(a);
    SDL_Surface* sb = SDL_GetWindowSurface(b);
    for (int y = 0; y < sa->h; ++y) {
      if (std::memcmp(static_cast<uint8_t*>(sa->pixels) + y * sa->pitch,
                      static_cast<uint8_t*>(sb->pixels) + y * sb->pitch,
                      static_cast<size_t>(sa->w) * 4) != 0) {
        return false;
      }
    }
    return true;
  }

  // The middle of each of the picture's pixels in the window shows that pixel's colour.
  static void ExpectPicture(SDL_Window* window, const Display& d,
                            const host::ViewChoice& choice = {}) {
    const host::Image image = host::CaptureDisplay(d.View(), true);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const SDL_Rect frame = host::FrameIn(w, h, choice);
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const int wx = frame.x + (2 * x + 1) * frame.w / (2 * image.width);
        const int wy = frame.y + (2 * y + 1) * frame.h / (2 * image.height);
        const uint8_t* rgb = &image.rgb[static_cast<size_t>(y * image.width + x) * 3];
        if (Rgb(window, wx, wy) != std::vector<uint8_t>(rgb, rgb + 3)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

// In every scaling: the whole-number one in a window it fits (960 x 800, 3 x 4 a pixel) and in
// one it does not, the sharp one and the stretched one.
TEST_F(WindowViewTest, DrawingWhatChangedShowsWhatAWholeRedrawShows) {
  const struct {
    int width, height;
    host::ViewChoice choice;
  } cases[] = {
      {960, 800, {host::Scaling::Whole, true}},   {1001, 703, {host::Scaling::Whole, true}},
      {960, 720, {host::Scaling::Sharp, true}},   {1001, 703, {host::Scaling::Sharp, false}},
      {960, 720, {host::Scaling::Stretch, true}}, {1001, 703, {host::Scaling::Stretch, true}},
      {960, 600, {host::Scaling::Whole, false}},
  };
  for (const auto& [width, height, choice] : cases) {
    SDL_Window* a = SDL_CreateWindow("a", 0, 0, width, height, 0);
    SDL_Window* b = SDL_CreateWindow("b", 0, 0, width, height, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    {
      host::WindowView changed(a), whole(b);
      changed.Choose(choice);
      whole.Choose(choice);
      Display d;
      const auto step = [&](const char* what) {
        ++d.changes;
        changed.Update(d.View(), false);
        whole.Update(d.View(), true);
        EXPECT_TRUE(SameSurfaces(a, b)) << what << " at " << width << " x " << height
                                        << " in scaling " << static_cast<int>(choice.scaling);
        // Smoothed, a pixel's middle shows its own colour where its block is whole-number
        // enlarged at least twice each way: in graphics mode.
        const bool smooth = host::FrameFor(width, height, choice).smooth;
        if (width % 320 == 0 && (!smooth || d.mode == pc::kGraphicsMode)) {
          ExpectPicture(b, d, choice);
        }
      };
      std::memcpy(d.text[0], "H\x07i\x1f!\x4e", 6);
      step("text");
      d.text[24][79][0] = 'Z';
      d.text[24][79][1] = 0x71;
      d.pointerShown = true;
      d.pointerX = 10;
      d.pointerY = 10;
      step("text changed, pointer shown");
      d.pointerX = 318;
      d.pointerY = 190;
      step("pointer moved to the corner");
      d.mode = pc::kGraphicsMode;
      for (int i = 0; i < pc::kVideoBytes; ++i) d.vram[i] = static_cast<uint8_t>(i * 7 + i / 320);
      for (int k = 0; k < pc::kDacBytes; ++k) d.dac[k] = static_cast<uint8_t>((k * 5) % 64);
      step("graphics");
      for (int y = 100; y < 110; ++y) std::memset(&d.vram[y * 320 + 40], 3, 10);
      d.vram[0] = 9;
      d.vram[63999] = 9;
      d.pointerX = 0;
      d.pointerY = 0;
      step("a ball, both corners, the pointer over one of them");
      d.dac[3 * 9 + 1] = 63;
      step("a colour changed");
      d.pointerShown = false;
      d.vram[320 * 50 + 160] = 1;
      step("pointer hidden, a pixel");
    }
    SDL_DestroyWindow(a);
    SDL_DestroyWindow(b);
  }
}

// The configuration screen hides the pointer around each present: at every look the driver has it
// hidden, but it was shown in between, so the picture has it. Once it stays hidden, the next
// picture is without it, although the display did not change.
TEST_F(WindowViewTest, PointerShownSinceTheLastPictureIsInThePicture) {
  InWindow([](SDL_Window* window, host::WindowView& view) {
    Display d;
    d.mode = pc::kGraphicsMode;
    d.pointerX = 100;
    d.pointerY = 50;
    view.Update(d.View(), true);
    Display shown = d;
    shown.pointerShown = true;
    d.changes += 3;
    d.pointerShownUntil = d.changes - 1;
    view.Update(d.View(), false);
    ExpectPicture(window, shown);
    view.Update(d.View(), false);
    ExpectPicture(window, d);
  });
}

// Overlays lie over the picture at the window's resolution, never in it: they stay on top while
// the picture changes under them, a partial redraw shows what a whole one shows, and they go
// with the next update that has none.
TEST_F(WindowViewTest, OverlaysLieOverThePictureUntilTakenOff) {
  SDL_Window* a = SDL_CreateWindow("a", 0, 0, 960, 720, 0);
  SDL_Window* b = SDL_CreateWindow("b", 0, 0, 960, 720, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  {
    host::WindowView changed(a), whole(b);
    Display d;
    d.mode = pc::kGraphicsMode;
    std::memset(d.vram, 1, sizeof d.vram);
    d.dac[3] = 63;
    host::Overlay top{{"PAUSA", "F12: seguir"}, host::OverlayPlace::Top};
    host::Overlay keys{{"A B C", "D E F"}, host::OverlayPlace::Bottom, 1, 2, 1};
    const std::vector<host::Overlay> both = {top, keys};
    changed.Update(d.View(), true, both);
    whole.Update(d.View(), true, both);

    const SDL_Rect frame = host::FrameIn(960, 720);
    int letters = 0, wrong = 0, marked = 0;
    for (const host::Overlay& overlay : both) {
      const host::OverlayPicture picture = host::DrawOverlay(overlay);
      const host::OverlayBox box =
          host::PlaceOverlay(picture, overlay.place, frame.x, frame.y, frame.w, frame.h);
      EXPECT_EQ(box.scale, 2);
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
          const uint8_t shade = picture.shades[static_cast<size_t>(y * picture.width + x)];
          const std::vector<uint8_t> rgb =
              Rgb(a, box.left + x * box.scale + 1, box.top + y * box.scale + 1);
          const std::vector<uint8_t> expected =
              shade == host::kOverlayLetter || shade == host::kOverlayMarkPlate
                  ? std::vector<uint8_t>{255, 255, 85}
              : shade == host::kOverlayBorder ? std::vector<uint8_t>{170, 170, 170}
                                              : std::vector<uint8_t>{0, 0, 0};
          letters += shade == host::kOverlayLetter;
          marked += shade == host::kOverlayMarkPlate;
          wrong += rgb != expected;
        }
      }
    }
    EXPECT_GT(letters, 100);
    EXPECT_GT(marked, 50) << "the chosen key is not drawn inverted";
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(d.vram[0], 1) << "an overlay went into video memory";

    // The game goes on under the overlays.
    for (int y = 0; y < 40; ++y) std::memset(&d.vram[y * 320], 2, 320);
    d.dac[7] = 40;
    ++d.changes;
    changed.Update(d.View(), false, both);
    whole.Update(d.View(), true, both);
    EXPECT_TRUE(SameSurfaces(a, b)) << "a partial redraw paints over an overlay";

    ++d.changes;
    changed.Update(d.View(), false);
    ExpectPicture(a, d);
  }
  SDL_DestroyWindow(a);
  SDL_DestroyWindow(b);
}

TEST(Overlay, ABoxFitsItsLinesAndStaysInsideTheFrame) {
  const host::OverlayPicture picture = host::DrawOverlay({{"AB", "", "CDEF"}});
  EXPECT_EQ(picture.width, 4 * 8 + 10);
  EXPECT_EQ(picture.height, 3 * 16 + 10);
  for (const auto& [w, h, scale] : {std::tuple{320, 200, 1}, std::tuple{960, 720, 2},
                                    std::tuple{1440, 1080, 4}, std::tuple{100, 50, 1}}) {
    for (const host::OverlayPlace place :
         {host::OverlayPlace::Top, host::OverlayPlace::Middle, host::OverlayPlace::Bottom}) {
      const host::OverlayBox box = host::PlaceOverlay(picture, place, 7, 9, w, h);
      EXPECT_EQ(box.scale, scale) << w << " x " << h;
      EXPECT_GE(box.left, 7);
      EXPECT_GE(box.top, 9);
      if (picture.height * box.scale <= h) {
        EXPECT_LE(box.top + picture.height * box.scale, 9 + h) << w << " x " << h;
      }
    }
  }
}

// A long line, a screenshot's path above all, is shown whole on lines that fit the frame.
TEST(Overlay, ALongLineIsShownWholeOnLinesThatFit) {
  const struct {
    std::string line;
    std::vector<std::string> lines;
  } cases[] = {
      {"Captura guardada en", {"Captura guardada en"}},
      {std::string(40, 'x'), {std::string(40, 'x')}},
      {"/home/ana/.local/share/trompelino/trompelino-001.png",
       {"/home/ana/.local/share/trompelino/", "trompelino-001.png"}},
      {"/tmp/" + std::string(45, 'a') + "/x.png",
       {"/tmp/" + std::string(35, 'a'), std::string(10, 'a') + "/x.png"}},
      {"No se puede escribir la captura en la carpeta de siempre",
       {"No se puede escribir la captura en la", "carpeta de siempre"}},
      {"/tmp/tmp.Dyed1WETcB/una-carpeta-de-datos-con-un-nombre-largo/y-otra-carpeta-dentro/"
       "data/trompelino-001.png",
       {"/tmp/tmp.Dyed1WETcB/una-carpeta-de-", "datos-con-un-nombre-largo/",
        "y-otra-carpeta-dentro/data/", "trompelino-001.png"}},
      {std::string(100, 'z'), {std::string(40, 'z'), std::string(40, 'z'), std::string(20, 'z')}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::WrapOverlayLine(c.line), c.lines) << c.line;
  }
}

}  // namespace

namespace {

// Whole-number frames keep the 4:3 within 12 %: 3 x 4 window pixels a pixel and more, never
// 2 x 2; with square pixels any n x n.
TEST(WholeFrame, TheLargestThatFitsAndKeepsTheAspect) {
  const struct {
    int width, height;
    bool aspect;
    int frameWidth, frameHeight;
  } cases[] = {
      {1280, 1024, true, 1280, 1000}, {1366, 698, true, 0, 0},
      {960, 800, true, 960, 800},     {960, 720, true, 0, 0},
      {1920, 1050, true, 1280, 1000}, {1600, 1200, true, 1600, 1200},
      {640, 480, true, 0, 0},         {640, 480, false, 640, 400},
      {320, 200, false, 320, 200},    {3840, 2160, true, 2560, 2000},
  };
  for (const auto& c : cases) {
    int w = -1, h = -1;
    host::WholeFrameSize(c.width, c.height, c.aspect, w, h);
    EXPECT_EQ(std::pair(w, h), std::pair(c.frameWidth, c.frameHeight))
        << c.width << " x " << c.height << (c.aspect ? " 4:3" : " square");
  }
  // Where none fits, whole-number scaling smooths as Sharp does.
  EXPECT_TRUE(host::FrameFor(960, 720, {}).smooth);
  EXPECT_FALSE(host::FrameFor(960, 800, {}).smooth);
  EXPECT_FALSE(host::FrameFor(960, 720, {host::Scaling::Stretch, true}).smooth);
}

}  // namespace
