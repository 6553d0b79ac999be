#include "platform/host/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/host/cp437.h"
#include "platform/host/display.h"
#include "platform/host/input.h"
#include "platform/host/pacing.h"
#include "platform/host/session_player.h"
#include "platform/host/window_input.h"
#include "platform/host/window_view.h"

namespace host {
namespace {

using Steady = std::chrono::steady_clock;

constexpr int kScreenWidth = pc::kScreenWidth;
constexpr int kScreenHeight = pc::kScreenHeight;

// While machine time catches up, input is looked at no more often than this.
constexpr uint64_t kPumpUs = 1000;
// While machine time never waits (it lags), the display is still looked at once a refresh.
constexpr uint64_t kLookUs = pc::kRefreshUs;

// Without a session bus to talk to, the D-Bus library that SDL asks for one would start a new
// bus (a child process, before the first frame) only to find no screen saver or input method on
// it: the game says there is none instead.
void AvoidStartingASessionBus() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  if (runtime != nullptr &&
      std::filesystem::exists(std::filesystem::path(runtime) / "bus", error)) {
    return;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// The largest whole multiple of 320 x 240 that fits the usable area of the first display.
void DefaultSize(int& width, int& height) {
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight * 6 / 5};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int n = std::max(1, std::min(usable.w / kScreenWidth, usable.h / (kScreenHeight * 6 / 5)));
  width = n * kScreenWidth;
  height = n * kScreenHeight * 6 / 5;
}

}  // namespace

struct WindowHost::Window {
  WindowOptions options;
  SDL_Window* window = nullptr;
  std::unique_ptr<WindowView> view;
  std::unique_ptr<WindowInput> input;
  std::optional<SessionPlayer> player;
  bool redrawDue = true;

  // Real time to machine time: machine time baseUs at the real instant base.
  Steady::time_point base;
  uint64_t baseUs = 0;
  uint64_t lastPumpUs = 0;
  uint64_t lastLookUs = 0;
  bool quit = false;

  uint64_t RealUs() const {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - base);
    return baseUs + static_cast<uint64_t>(elapsed.count());
  }

  void Rebase(uint64_t machineUs) {
    base = Steady::now();
    baseUs = machineUs;
    lastPumpUs = machineUs;
    lastLookUs = machineUs;
  }

  void RedrawIfChanged() {
    view->Update(pc::Display(), redrawDue);
    redrawDue = false;
  }

  void SaveScreenshot() const {
    for (int n = 1;; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "trompelino-%03d.png", n);
      const std::string path = (std::filesystem::path(options.screenshots) / name).string();
      std::error_code error;
      if (std::filesystem::exists(path, error) || error) continue;
      if (WritePng(path, CaptureDisplay(pc::Display(), true))) {
        std::fprintf(stderr, "trompelino: screenshot saved in %s\n", path.c_str());
      } else {
        std::fprintf(stderr, "trompelino: cannot write %s\n", path.c_str());
      }
      return;
    }
  }

  void ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redrawDue = true;
  }

  void Pump(uint64_t realUs) {
    lastPumpUs = realUs;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      switch (input->Handle(event)) {
        case WindowRequest::None:
          break;
        case WindowRequest::Quit:
          quit = true;
          break;
        case WindowRequest::RedrawWhole:
          redrawDue = true;
          break;
        case WindowRequest::ToggleFullScreen:
          ToggleFullScreen();
          break;
        case WindowRequest::Screenshot:
          SaveScreenshot();
          break;
      }
    }
    input->FollowDriver();
  }
};

WindowHost::WindowHost(WindowOptions options) : window_(std::make_unique<Window>()) {
  Window& w = *window_;
  w.options = std::move(options);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  AvoidStartingASessionBus();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
  int width = w.options.width, height = w.options.height;
  if (width == 0) DefaultSize(width, height);
  uint32_t flags = SDL_WINDOW_RESIZABLE;
  if (w.options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w.window = SDL_CreateWindow("Trompelino", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags);
  if (w.window == nullptr) throw std::runtime_error(SDL_GetError());
  w.view = std::make_unique<WindowView>(w.window);
  // The first frame first; what the player needs only later comes after it.
  w.RedrawIfChanged();
  SDL_SetWindowMinimumSize(w.window, kScreenWidth, kScreenHeight);
  w.input = std::make_unique<WindowInput>(w.window, w.options.replay == nullptr);
  if (w.options.replay != nullptr) w.player.emplace(*w.options.replay);
  SDL_ShowCursor(SDL_DISABLE);
  w.Rebase(pc::Clock());
}

WindowHost::~WindowHost() {
  Window& w = *window_;
  w.view.reset();
  if (w.window != nullptr) SDL_DestroyWindow(w.window);
  SDL_Quit();
}

bool WindowHost::Ended() const {
  return window_->quit;
}

void WindowHost::Idle(uint64_t until) {
  Window& w = *window_;
  const Stamp stamp = IdlePoint();
  if (w.player) {
    // The replayed input comes at its own idle points, which the clock must not pass.
    until = std::min(until, w.player->Deliver(stamp));
    if (w.player->Ended()) w.quit = true;
  }
  const uint64_t clock = pc::Clock();
  uint64_t real = w.RealUs();
  const PaceStep step = Pace(real, clock, until);
  if (step.rebase) {
    w.Rebase(clock);
    real = clock;
  }
  if (real >= w.lastPumpUs + kPumpUs) w.Pump(real);
  // Ends as the program would end itself: what it wrote is kept whole.
  if (w.quit) pc::Terminate(kExitClosed);
  if (step.sleepUs == 0) {
    if (real >= w.lastLookUs + kLookUs) {
      w.lastLookUs = real;
      w.RedrawIfChanged();
    }
    pc::AdvanceClock(step.advance);
    return;
  }
  w.lastLookUs = real;
  w.RedrawIfChanged();
  // To the microsecond: input that arrives meanwhile is taken once, at the next idle point.
  std::this_thread::sleep_until(w.base + std::chrono::microseconds(real + step.sleepUs - w.baseUs));
  pc::AdvanceClock(std::min(step.advance, w.RealUs()));
}

void WindowHost::ConsoleOutput(std::string_view bytes) {
  std::string text = Cp437ToUtf8(bytes);
  std::erase(text, '\r');
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace host
