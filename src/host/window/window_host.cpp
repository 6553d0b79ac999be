#include "host/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/disk/file_writes.h"
#include "host/session/session_player.h"
#include "host/shared/cp437.h"
#include "host/shared/input_layer.h"
#include "host/shared/overlay.h"
#include "host/shared/pacing.h"
#include "host/shared/picture.h"
#include "host/shared/printable.h"
#include "host/shared/stop_signal.h"
#include "host/window/window_gamepad.h"
#include "host/window/window_gone.h"
#include "host/window/window_input.h"
#include "host/window/window_view.h"

namespace host {
namespace {

using Steady = std::chrono::steady_clock;

constexpr int kScreenWidth = pc::kScreenWidth;
constexpr int kScreenHeight = pc::kScreenHeight;

// While machine time catches up, input is looked at no more often than this.
constexpr uint64_t kPumpUs = 1000;
// SDL pumps at least this often, events or not.
constexpr uint64_t kSdlPumpUs = 50000;
// While machine time never waits (it lags), the display is still looked at once a refresh.
constexpr uint64_t kLookUs = pc::kRefreshUs;
// Waiting for an event (paused, the closing screen), the pads and a message's end are looked at
// this often.
constexpr int kPadLookMs = 50;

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

constexpr const char* kTitle = "Trompelino";

// How much of the console's end is kept: more than a line of the text screen.
constexpr size_t kConsoleTail = 160;
// A replay skipping to its end: as fast as the machine goes, drawn now and then.
constexpr uint64_t kSkipSpeed = 4096;
// How long a message stays over the picture.
constexpr auto kMessageTime = std::chrono::seconds(4);

// The keys of an action as the player reads them, in UTF-8.
std::string KeysSaid(const std::vector<WindowKey>& keys) {
  std::string said;
  for (const WindowKey& key : keys) {
    if (key.code == SDLK_KP_ENTER) continue;  // Enter's twin
    std::string name = WindowKeyName(key);
    for (const auto& [sdl, ours] : {std::pair{"Return", "Intro"}, std::pair{"Pause", "Pausa"}}) {
      if (name.ends_with(sdl)) name = name.substr(0, name.size() - std::strlen(sdl)) + ours;
    }
    if (!said.empty()) said += " o ";
    said += name;
  }
  return said.empty() ? "(ninguna)" : said;
}

// The window's own texts, in UTF-8: the box of a pause, and the list of the help key.
std::vector<std::string> PauseLines(const WindowKeys& keys) {
  return {"PAUSA", KeysSaid(keys[static_cast<size_t>(WindowAction::Pause)]) + " o un clic: seguir",
          KeysSaid(keys[static_cast<size_t>(WindowAction::Help)]) + ": las teclas de la ventana"};
}

std::vector<std::string> HelpLines(const WindowKeys& keys, bool replay) {
  constexpr const char* kWhat[kWindowActions] = {"pausa; otra vez, sigue",
                                                 "esta lista",
                                                 "pantalla completa",
                                                 "captura de la pantalla",
                                                 "aspecto 4:3 o p\u00edxeles cuadrados",
                                                 "escala: enteros, n\u00edtida, estirada"};
  std::vector<std::string> lines = {"TECLAS DE LA VENTANA", ""};
  for (size_t a = 0; a < kWindowActions; ++a) {
    std::string line = KeysSaid(keys[a]);
    line.resize(std::max<size_t>(line.size() + 2, 17), ' ');
    lines.push_back(line + kWhat[a]);
  }
  if (replay) {
    lines.push_back("1, 2, 4 u 8      velocidad de la repetici\u00f3n");
    lines.push_back("Fin              saltar al final");
  }
  lines.push_back("");
  lines.push_back(KeysSaid(keys[static_cast<size_t>(WindowAction::Pause)]) + " o un clic: seguir");
  return lines;
}

Overlay OverlayOf(const std::vector<std::string>& utf8, OverlayPlace place) {
  Overlay overlay;
  overlay.place = place;
  for (const std::string& line : utf8) {
    for (std::string& piece : WrapOverlayLine(Utf8ToCp437(line))) {
      overlay.lines.push_back(std::move(piece));
    }
  }
  return overlay;
}

// Drivers that show nothing: taken only when SDL_VIDEODRIVER asks for them.
bool Invisible(const char* driver) {
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
          std::strcmp(driver, "evdev") == 0);
}

// The part of the first display that panels and docks leave free.
SDL_Rect UsableArea() {
  SDL_Rect area{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w < kScreenWidth ||
      area.h < kScreenHeight) {
    SDL_GetDisplayBounds(0, &area);
  }
  area.w = std::max(area.w, kScreenWidth);
  area.h = std::max(area.h, kScreenHeight);
  return area;
}

// The largest frame of whole-number scaling that fits width x height, else the largest whole
// multiple of 320 x 240 (of 320 x 200 with square pixels).
void DefaultSize(int areaWidth, int areaHeight, const ViewChoice& look, int& width, int& height) {
  WholeFrameSize(areaWidth, areaHeight, look.aspect, width, height);
  if (width > 0) return;
  const int unit = look.aspect ? kScreenHeight * 6 / 5 : kScreenHeight;
  const int n = std::max(1, std::min(areaWidth / kScreenWidth, areaHeight / unit));
  width = n * kScreenWidth;
  height = n * unit;
}

// Why no window could open: the display named that is not there.
std::string NoDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool hasX = x != nullptr && *x != 0, hasWayland = wayland != nullptr && *wayland != 0;
  if (hasX && hasWayland) {
    return std::string("cannot open display ") + x + " nor the Wayland display " + wayland;
  }
  if (hasX) return std::string("cannot open display ") + x;
  if (hasWayland) return std::string("cannot open the Wayland display ") + wayland;
  return "no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY names one";
}

const char* ScalingName(const ViewChoice& look) {
  switch (look.scaling) {
    case Scaling::Whole:
      return "Escala: n\u00fameros enteros";
    case Scaling::Sharp:
      return "Escala: n\u00edtida, bordes suaves";
    case Scaling::Stretch:
      break;
  }
  return "Escala: estirada";
}

}  // namespace

struct WindowHost::Window {
  WindowOptions options;
  SDL_Window* window = nullptr;
  std::unique_ptr<WindowView> view;
  std::unique_ptr<WindowInput> input;
  std::unique_ptr<WindowGamepad> gamepad;
  std::vector<Overlay> overlaysShown;
  std::optional<SessionPlayer> player;
  bool redrawDue = true;

  // Real time to machine time: machine time baseUs at the real instant base.
  Steady::time_point base;
  uint64_t baseUs = 0;
  uint64_t lastPumpUs = 0;
  uint64_t lastSdlPumpUs = 0;
  uint64_t lastLookUs = 0;
  bool quit = false;
  // Paused, machine time stands still and no input reaches the machine; after a pause for lost
  // focus, a click resumes once the focus is back. The release of that click is kept too.
  bool paused = false;
  bool helpShown = false;
  bool focusBack = false;
  uint8_t releasesKept = 0;
  // A message over the picture (a screenshot saved, full screen), until its time is up.
  std::optional<Overlay> message;
  Steady::time_point messageUntil;
  std::vector<Overlay> overlays;
  // Full screen, and the window to come back to from it.
  bool fullScreen = false;
  SDL_Rect windowed = {};
  // Until the window manager has told the size of its frame (or this time is up), the window is
  // not known to lie inside the usable area.
  bool placed = false;
  Steady::time_point placeUntil;
  // The settings file as last written (or read).
  WindowSettings written;
  uint64_t speed = 1;
  std::string consoleTail;

  // A replay runs speed times as fast as real time: real time here is the machine's pace.
  uint64_t RealUs() const {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - base);
    return baseUs + static_cast<uint64_t>(elapsed.count()) * speed;
  }
  // The real instant at which RealUs() reaches us.
  Steady::time_point RealAt(uint64_t us) const {
    return base + std::chrono::microseconds((us - baseUs) / speed);
  }

  // A replay's controls, its own keys since the player's reach nothing then: 1, 2, 4 and 8 the
  // speed, End to the session's end as fast as it goes.
  bool ReplayControl(const SDL_Event& event) {
    if (!player || event.type != SDL_KEYDOWN || event.key.repeat != 0) return false;
    const SDL_Keycode code = event.key.keysym.sym;
    uint64_t chosen = 0;
    if (code == SDLK_1 || code == SDLK_2 || code == SDLK_4 || code == SDLK_8) {
      chosen = static_cast<uint64_t>(code - SDLK_0);
    } else if (code == SDLK_END || code == SDLK_KP_1) {
      chosen = kSkipSpeed;
    } else {
      return false;
    }
    Rebase(RealUs());
    speed = chosen;
    Say({chosen == kSkipSpeed ? std::string("Repetici\u00f3n: al final")
                              : "Repetici\u00f3n: " + std::to_string(chosen) + "x"});
    return true;
  }

  void Rebase(uint64_t machineUs) {
    base = Steady::now();
    baseUs = machineUs;
    lastPumpUs = machineUs;
    lastSdlPumpUs = machineUs;
    lastLookUs = machineUs;
  }

  void RedrawIfChanged() {
    if (message && Steady::now() >= messageUntil) message.reset();
    overlays.clear();
    if (paused) {
      const WindowKeys& keys = options.saved.keys;
      overlays.push_back(
          OverlayOf(helpShown ? HelpLines(keys, player.has_value()) : PauseLines(keys),
                    helpShown ? OverlayPlace::Middle : OverlayPlace::Top));
    }
    if (message) overlays.push_back(*message);
    if (Overlay keyboard; !paused && gamepad && gamepad->Keyboard(keyboard)) {
      overlays.push_back(keyboard);
    }
    if (overlays != overlaysShown) redrawDue = true;
    view->Update(pc::Display(), redrawDue, overlays);
    overlaysShown = overlays;
    redrawDue = false;
  }

  // Also while paused or on the closing screen: the pads' events come when they are looked at.
  void LookAtPads(bool still) {
    if (gamepad) gamepad->Look(still);
  }

  // Until a key, a click or closing, "pulsa una tecla" in the title: what is shown stays.
  void WaitForAKey();

  void Say(const std::vector<std::string>& utf8) {
    message = OverlayOf(utf8, OverlayPlace::Bottom);
    messageUntil = Steady::now() + kMessageTime;
    RedrawIfChanged();
  }

  void SaveScreenshot() {
    for (int n = 1; n < 1000000; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "trompelino-%03d.png", n);
      const std::string path = (std::filesystem::path(options.screenshots) / name).string();
      // The next free number: a name taken, by a link too, is never written.
      if (WritePng(path, CaptureDisplay(pc::Display(), true), false)) {
        std::fprintf(stderr, "trompelino: screenshot saved in %s\n", path.c_str());
        Say({"Captura guardada en", path});
        return;
      }
      if (errno == EEXIST) continue;
      std::fprintf(stderr, "trompelino: cannot write %s: %s\n", path.c_str(),
                   host::WriteProblem(errno).c_str());
      Say({"No se puede escribir la captura", path});
      return;
    }
  }

  void ToggleFullScreen() {
    input->FrameChanging();
    if (!fullScreen) {
      SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
      SDL_GetWindowSize(window, &windowed.w, &windowed.h);
      if (WindowManagerRunning()) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
      } else {
        // With nobody to ask, the window itself covers the display.
        SDL_Rect display{0, 0, 0, 0};
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
      }
      fullScreen = true;
      Say({"Pantalla completa: Alt+Intro o F11 para salir"});
    } else {
      if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        SDL_SetWindowFullscreen(window, 0);
      }
      SDL_SetWindowBordered(window, SDL_TRUE);
      // Back as it was, whether or not the window manager remembers.
      SDL_SetWindowSize(window, windowed.w, windowed.h);
      SDL_SetWindowPosition(window, windowed.x, windowed.y);
      fullScreen = false;
    }
    redrawDue = true;
  }

  // Once the window manager's frame is known: the window and its frame inside the usable area,
  // made smaller when they do not fit.
  void KeepInsideUsableArea() {
    if (fullScreen || Steady::now() >= placeUntil) {
      placed = true;
      return;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 ||
        top + left + bottom + right == 0) {
      return;
    }
    placed = true;
    const SDL_Rect area = UsableArea();
    const int freeWidth = std::max(kScreenWidth, area.w - left - right);
    const int freeHeight = std::max(kScreenHeight, area.h - top - bottom);
    int width = 0, height = 0, x = 0, y = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width > freeWidth || height > freeHeight) {
      if (options.width == 0) {
        DefaultSize(freeWidth, freeHeight, view->Choice(), width, height);
      } else {
        width = std::min(width, freeWidth);
        height = std::min(height, freeHeight);
      }
      SDL_SetWindowSize(window, width, height);
    }
    // Where the window is, but where it is asked to go is where the frame's corner goes: the
    // window manager puts the frame there, as X has it, and the window inside.
    SDL_GetWindowPosition(window, &x, &y);
    x = std::clamp(x - left, area.x, std::max(area.x, area.x + area.w - left - width - right));
    y = std::clamp(y - top, area.y, std::max(area.y, area.y + area.h - top - height - bottom));
    SDL_SetWindowPosition(window, x, y);
  }

  void Choose(const ViewChoice& look, const char* said) {
    view->Choose(look);
    redrawDue = true;
    Say({said});
    options.saved.look = look;
    Remember();
  }

  // The settings as the player left them, written when they changed.
  void Remember() {
    if (!options.keepSettings) return;
    WindowSettings now = options.saved;
    SDL_Rect shown = windowed;
    if (!fullScreen) {
      SDL_GetWindowPosition(window, &shown.x, &shown.y);
      SDL_GetWindowSize(window, &shown.w, &shown.h);
    }
    now.width = shown.w;
    now.height = shown.h;
    now.placed = true;
    now.x = shown.x;
    now.y = shown.y;
    if (now == written) return;
    if (SaveWindowSettings(now)) written = now;
  }

  void SetPaused(bool on, bool help = false) {
    paused = on;
    helpShown = on && help;
    focusBack = false;
    // The mouse is the player's while the game stands still; when the game goes on, the paddle
    // is where the player left the mouse.
    SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
    if (!on) input->TakeCursor();
    redrawDue = true;
    RedrawIfChanged();
  }

  // What the window does for a request of its input.
  void Carry(WindowRequest request) {
    switch (request) {
      case WindowRequest::None:
      case WindowRequest::Kept:
        break;
      case WindowRequest::Quit:
        quit = true;
        break;
      case WindowRequest::RedrawWhole:
        redrawDue = true;
        break;
      case WindowRequest::ToggleFullScreen:
        ToggleFullScreen();
        options.saved.fullScreen = fullScreen;
        Remember();
        break;
      case WindowRequest::Screenshot:
        SaveScreenshot();
        break;
      case WindowRequest::Pause:
      case WindowRequest::FocusLost:
        SetPaused(true);
        break;
      case WindowRequest::Help:
        SetPaused(true, true);
        break;
      case WindowRequest::NextScaling: {
        ViewChoice look = view->Choice();
        look.scaling = look.scaling == Scaling::Whole   ? Scaling::Sharp
                       : look.scaling == Scaling::Sharp ? Scaling::Stretch
                                                        : Scaling::Whole;
        Choose(look, ScalingName(look));
        break;
      }
      case WindowRequest::ToggleAspect: {
        ViewChoice look = view->Choice();
        look.aspect = !look.aspect;
        Choose(look, look.aspect ? "Aspecto 4:3, como en el monitor" : "P\u00edxeles cuadrados");
        break;
      }
    }
  }

  // An event while paused: only the window's own keys and the ways to resume do anything.
  void WhilePaused(const SDL_Event& event) {
    if (WindowRequest pad; gamepad->Handle(event, true, pad)) {
      if (pad == WindowRequest::Pause) SetPaused(false);
      return;
    }
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (focusBack || (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0) {
          releasesKept = static_cast<uint8_t>(releasesKept | SDL_BUTTON(event.button.button));
          SetPaused(false);
        }
        return;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focusBack = true;
        break;
      default:
        break;
    }
    switch (const WindowRequest request = input->Request(event); request) {
      case WindowRequest::Pause:
        SetPaused(false);
        break;
      case WindowRequest::Help:
        SetPaused(true, !helpShown);
        break;
      case WindowRequest::FocusLost:
        break;
      default:
        Carry(request);
        break;
    }
  }

  // The release of the click that resumed never reaches the game, nor does the cursor's place.
  bool KeptRelease(const SDL_Event& event) {
    if (event.type != SDL_MOUSEBUTTONUP) return false;
    const auto bit = static_cast<uint8_t>(SDL_BUTTON(event.button.button));
    if ((releasesKept & bit) == 0) return false;
    releasesKept = static_cast<uint8_t>(releasesKept & ~bit);
    return true;
  }

  // Blocks until the pause ends (or the window is closed): no time passes, nothing is drawn but
  // what the window needs.
  void StayPaused() {
    SDL_Event event;
    while (paused && !quit && StopSignal() == 0) {
      LookAtPads(true);
      if (SDL_WaitEventTimeout(&event, kPadLookMs) == 0) {
        if (message && Steady::now() >= messageUntil) RedrawIfChanged();
        continue;
      }
      if (WindowGone(event)) {
        quit = true;
        return;
      }
      WhilePaused(event);
      if (redrawDue) RedrawIfChanged();
    }
    input->FollowDriver();
  }

  void Pump(uint64_t realUs) {
    lastPumpUs = realUs;
    // One look at the X connection a wake: SDL_PollEvent would look again for every event taken
    // and once more to find there is none. SDL also turns a signal into its quit event when it
    // pumps, so it pumps now and then even when the connection is quiet.
    if (WindowEventsWaiting() || realUs >= lastSdlPumpUs + kSdlPumpUs * speed) {
      lastSdlPumpUs = realUs;
      SDL_PumpEvents();
    }
    LookAtPads(false);
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      if (WindowGone(event)) quit = true;
      if (paused) {
        WhilePaused(event);
        continue;
      }
      if (WindowRequest pad; gamepad->Handle(event, false, pad)) {
        Carry(pad);
        continue;
      }
      if (KeptRelease(event) || ReplayControl(event)) continue;
      Carry(input->Handle(event));
    }
    input->FollowDriver();
    if (!placed) KeepInsideUsableArea();
  }
};

WindowHost::WindowHost(WindowOptions options) : window_(std::make_unique<Window>()) {
  Window& w = *window_;
  w.options = std::move(options);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  AvoidStartingASessionBus();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(NoDisplay() + " (" + SDL_GetError() + ")");
  }
  if (Invisible(SDL_GetCurrentVideoDriver()) && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_Quit();
    throw std::runtime_error(NoDisplay());
  }
  const SDL_Rect area = UsableArea();
  int width = w.options.width, height = w.options.height;
  if (width == 0) {
    DefaultSize(area.w, area.h, w.options.look, width, height);
  } else if (width > area.w || height > area.h) {
    const int asked = width, askedHeight = height;
    width = std::min(width, area.w);
    height = std::min(height, area.h);
    std::fprintf(stderr,
                 "trompelino: a window of %dx%d does not fit the display's usable %dx%d: "
                 "opened at %dx%d\n",
                 asked, askedHeight, area.w, area.h, width, height);
  }
  int x = area.x + (area.w - width) / 2, y = area.y + (area.h - height) / 2;
  if (w.options.placed && w.options.x >= area.x && w.options.y >= area.y &&
      w.options.x + width <= area.x + area.w && w.options.y + height <= area.y + area.h) {
    x = w.options.x;
    y = w.options.y;
  }
  w.written = w.options.saved;
  w.window = SDL_CreateWindow(kTitle, x, y, width, height, SDL_WINDOW_RESIZABLE);
  if (w.window == nullptr) throw std::runtime_error(SDL_GetError());
  w.placeUntil = Steady::now() + std::chrono::seconds(2);
  w.view = std::make_unique<WindowView>(w.window);
  w.view->Choose(w.options.look);
  // The first frame first; what the player needs only later comes after it.
  w.RedrawIfChanged();
  SDL_SetWindowMinimumSize(w.window, kScreenWidth, kScreenHeight);
  w.input = std::make_unique<WindowInput>(w.window, w.options.replay == nullptr, w.view.get());
  w.input->UseKeys(w.options.saved.keys);
  w.gamepad = std::make_unique<WindowGamepad>(*w.input, w.options.padSpeed);
  if (w.options.replay != nullptr) w.player.emplace(*w.options.replay);
  WatchWindowGone(w.window);
  if (w.options.fullScreen) w.ToggleFullScreen();
  SDL_ShowCursor(SDL_DISABLE);
  w.Rebase(pc::Clock());
}

WindowHost::~WindowHost() {
  Window& w = *window_;
  // SDL would take the dead window down with requests that fail, and its own error handler,
  // restored on the way out, would end the program with status 1.
  if (WindowGone()) return;
  w.Remember();
  w.gamepad.reset();
  w.view.reset();
  if (w.window != nullptr) SDL_DestroyWindow(w.window);
  SDL_Quit();
}

bool WindowHost::Ended() const {
  return window_->quit;
}

bool WindowHost::ReplayAtEnd() const {
  return window_->player && window_->player->Ended();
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
  PaceStep step = Pace(real, clock, until);
  if (step.rebase) {
    w.Rebase(clock);
    real = clock;
  }
  if (real >= w.lastPumpUs + kPumpUs * w.speed) w.Pump(real);
  if (w.paused) {
    // Within this idle point, so that a pause adds none: a recorded session stays the same.
    w.StayPaused();
    // Real time starts again where machine time stood: the pause leaves nothing to catch up.
    w.Rebase(clock);
    real = clock;
    step = Pace(real, clock, until);
  }
  if (w.message && Steady::now() >= w.messageUntil) w.redrawDue = true;
  // Ends as the program would end itself: what it wrote is kept whole.
  if (w.quit || WindowGone() || StopSignal() != 0) pc::Terminate(kExitClosed);
  if (step.sleepUs == 0) {
    if (real >= w.lastLookUs + kLookUs * w.speed) {
      w.lastLookUs = real;
      w.RedrawIfChanged();
    }
    pc::AdvanceClock(step.advance);
    return;
  }
  w.lastLookUs = real;
  w.RedrawIfChanged();
  // To the microsecond: input that arrives meanwhile is taken once, at the next idle point. A
  // long wait (the intro's seconds) is slept in pieces, each ending at an idle point of its
  // own, so that the window's keys and closing are seen during it, as a replay sees its events.
  const uint64_t sleep = std::min(step.sleepUs, kSdlPumpUs * w.speed);
  std::this_thread::sleep_until(w.RealAt(real + sleep));
  pc::AdvanceClock(std::min(step.advance, w.RealUs()));
}

void WindowHost::KeepLastScreen(int code, const std::string& failedFile) {
  Window& w = *window_;
  // A replay ends where its session ended.
  if (w.quit || w.player || WindowGone() || (code == 0 && pc::Display().mode != pc::kTextMode)) {
    return;
  }
  if (code != 0) {
    // The run time's report is the last line the program wrote.
    std::string report = w.consoleTail;
    while (!report.empty() && (report.back() == '\n' || report.back() == '\r')) report.pop_back();
    report = report.substr(report.find_last_of('\n') + 1);
    Overlay error = OverlayOf({}, OverlayPlace::Middle);
    if (!report.empty()) error.lines.push_back(report);
    if (!failedFile.empty()) error.lines.push_back(Utf8ToCp437("while " + Printable(failedFile)));
    error.lines.push_back("");
    error.lines.push_back("pulsa una tecla");
    w.message = error;
    w.messageUntil = Steady::time_point::max();
  }
  w.WaitForAKey();
}

void WindowHost::ShowCutShort(const std::string& sessionName, uint64_t stopsAtMs) {
  Window& w = *window_;
  if (WindowGone()) return;
  // The name is whatever the file is called: escaped as on a terminal, so that no byte of it
  // draws anything but itself.
  const std::string name = Printable(std::filesystem::path(sessionName).filename().string());
  w.message =
      OverlayOf({"Partida grabada cortada:", name, "su programa se cerr\u00f3 o fall\u00f3;",
                 "repetida hasta donde lleg\u00f3,",
                 "a los " + std::to_string(stopsAtMs / 1000) + " s", "", "pulsa una tecla"},
                OverlayPlace::Middle);
  w.messageUntil = Steady::time_point::max();
  w.WaitForAKey();
}

void WindowHost::Window::WaitForAKey() {
  Window& w = *this;
  SDL_SetWindowTitle(w.window, (std::string(kTitle) + " - pulsa una tecla").c_str());
  SDL_ShowCursor(SDL_ENABLE);
  w.redrawDue = true;
  w.RedrawIfChanged();
  SDL_Event event;
  for (;;) {
    w.LookAtPads(true);
    if (SDL_WaitEventTimeout(&event, kPadLookMs) == 0) {
      if (WindowGone()) return;
      continue;
    }
    if (WindowGone(event)) return;
    if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
        WindowGamepad::AnyPress(event)) {
      return;
    }
    if (w.input->Request(event) == WindowRequest::RedrawWhole) {
      w.redrawDue = true;
      w.RedrawIfChanged();
    }
  }
}

void WindowHost::ConsoleOutput(std::string_view bytes) {
  // The end of what was written, CP437 as the program wrote it, for a run-time error's report.
  Window& w = *window_;
  w.consoleTail.append(bytes);
  if (w.consoleTail.size() > kConsoleTail)
    w.consoleTail.erase(0, w.consoleTail.size() - kConsoleTail);
  const std::string text = ConsoleText(bytes);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace host
