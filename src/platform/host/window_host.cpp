#include "platform/host/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/host/cp437.h"
#include "platform/host/display.h"
#include "platform/host/scancodes.h"
#include "platform/host/window_view.h"

namespace host {
namespace {

using Steady = std::chrono::steady_clock;

constexpr int kScreenWidth = pc::kScreenWidth;
constexpr int kScreenHeight = pc::kScreenHeight;

// Machine time may fall this far behind real time (a slow stretch) and catch up; beyond it (the
// window dragged, the process stopped) the clock is rebased so that it does not race ahead.
constexpr uint64_t kMaxLagUs = 250000;
// The shortest sleep. A program polling every 1 ms sleeps in slices this long; the polls that
// follow return at once until machine time has caught up, so its input is stamped a little late.
constexpr uint64_t kSliceUs = 10000;
// While machine time catches up, input is looked at no more often than this.
constexpr uint64_t kPumpUs = 1000;
// While machine time never waits (it lags), the display is still looked at once a refresh.
constexpr uint64_t kLookUs = pc::kRefreshUs;

// What the window last showed, to redraw only when the display changed.
struct Shown {
  uint64_t changes = 0;
  uint8_t mode = 0;
  uint8_t vram[pc::kVideoBytes] = {};
  uint8_t dac[pc::kDacBytes] = {};
  pc::TextRow text[pc::kTextRows] = {};
  bool pointerShown = false;
  int pointerX = 0;
  int pointerY = 0;
};

bool SameAsMachine(const Shown& s, const pc::DisplayView& m) {
  if (s.changes == m.changes) return true;
  return s.mode == m.mode && s.pointerShown == m.pointerShown && s.pointerX == m.pointerX &&
         s.pointerY == m.pointerY && std::memcmp(s.dac, m.dac, sizeof s.dac) == 0 &&
         std::memcmp(s.text, m.text, sizeof s.text) == 0 &&
         std::memcmp(s.vram, m.vram, sizeof s.vram) == 0;
}

void TakeFromMachine(Shown& s, const pc::DisplayView& m) {
  s.changes = m.changes;
  s.mode = m.mode;
  s.pointerShown = m.pointerShown;
  s.pointerX = m.pointerX;
  s.pointerY = m.pointerY;
  std::memcpy(s.dac, m.dac, sizeof s.dac);
  std::memcpy(s.text, m.text, sizeof s.text);
  std::memcpy(s.vram, m.vram, sizeof s.vram);
}

// The BIOS key name of a key that types no character the window would send as text.
const char* KeyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
      return "esc";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "enter";
    case SDLK_BACKSPACE:
      return "backspace";
    case SDLK_TAB:
      return "tab";
    case SDLK_UP:
      return "up";
    case SDLK_DOWN:
      return "down";
    case SDLK_LEFT:
      return "left";
    case SDLK_RIGHT:
      return "right";
    case SDLK_HOME:
      return "home";
    case SDLK_END:
      return "end";
    case SDLK_PAGEUP:
      return "pgup";
    case SDLK_PAGEDOWN:
      return "pgdn";
    case SDLK_INSERT:
      return "ins";
    case SDLK_DELETE:
      return "del";
    case SDLK_F1:
      return "f1";
    case SDLK_F2:
      return "f2";
    case SDLK_F3:
      return "f3";
    case SDLK_F4:
      return "f4";
    case SDLK_F5:
      return "f5";
    case SDLK_F6:
      return "f6";
    case SDLK_F7:
      return "f7";
    case SDLK_F8:
      return "f8";
    case SDLK_F9:
      return "f9";
    case SDLK_F10:
      return "f10";
    default:
      return nullptr;
  }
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

  Shown shown;
  bool redrawDue = true;

  // Real time to machine time: machine time baseUs at the real instant base.
  Steady::time_point base;
  uint64_t baseUs = 0;
  uint64_t lastPumpUs = 0;
  uint64_t lastLookUs = 0;
  bool eventWaiting = false;
  bool quit = false;

  // Where the system cursor stands, as a raw driver position; when the driver's differs, the
  // cursor is warped to it.
  int cursorRawX = 0;
  int cursorRawY = 0;
  uint16_t buttons = 0;
  // SDL sends the letter of Alt+letter as text too; it is no character then.
  bool textFromAlt = false;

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

  SDL_Rect WindowFrame() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return FrameIn(w, h);
  }

  void RedrawIfChanged() {
    const pc::DisplayView machine = pc::Display();
    if (!redrawDue && SameAsMachine(shown, machine)) return;
    TakeFromMachine(shown, machine);
    view->Show(CaptureDisplay(machine, true), redrawDue);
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

  void MoveTo(int windowX, int windowY) {
    const SDL_Rect frame = WindowFrame();
    const int x = std::clamp((windowX - frame.x) * kScreenWidth / frame.w, 0, kScreenWidth - 1);
    const int y = std::clamp((windowY - frame.y) * kScreenHeight / frame.h, 0, kScreenHeight - 1);
    if (2 * x == cursorRawX && y == cursorRawY) return;
    cursorRawX = 2 * x;
    cursorRawY = y;
    pc::MouseMoveTo(cursorRawX, cursorRawY);
  }

  void SetButtons(uint16_t now) {
    if (now == buttons) return;
    buttons = now;
    pc::MouseSetButtons(buttons);
  }

  static uint16_t ButtonBits(uint32_t sdlState) {
    return static_cast<uint16_t>(((sdlState & SDL_BUTTON_LMASK) != 0 ? 1 : 0) |
                                 ((sdlState & SDL_BUTTON_RMASK) != 0 ? 2 : 0));
  }

  // The driver moved or clamped its pointer (reset, ranges): the system cursor follows it.
  void FollowDriver() {
    const pc::DisplayView d = pc::Display();
    if (d.pointerRawX == cursorRawX && d.pointerY == cursorRawY) return;
    cursorRawX = d.pointerRawX;
    cursorRawY = d.pointerY;
    if (SDL_GetMouseFocus() != window) return;
    const SDL_Rect frame = WindowFrame();
    // The first window pixel that maps back to the driver's screen pixel.
    const int x = frame.x + (d.pointerX * frame.w + kScreenWidth - 1) / kScreenWidth;
    const int y = frame.y + (d.pointerY * frame.h + kScreenHeight - 1) / kScreenHeight;
    SDL_WarpMouseInWindow(window, x, y);
  }

  void Key(const SDL_KeyboardEvent& key) {
    const SDL_Keycode code = key.keysym.sym;
    const uint16_t mod = key.keysym.mod;
    const bool alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    textFromAlt = alt;
    if (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER)) {
      if (key.repeat == 0) ToggleFullScreen();
      return;
    }
    if (ctrl && code == SDLK_F5) {
      if (key.repeat == 0) SaveScreenshot();
      return;
    }
    if (alt && !ctrl && code >= SDLK_a && code <= SDLK_z) {
      pc::PushKeystroke(0, ScanCodeOfCharacter(static_cast<char>(code)));
      return;
    }
    uint8_t character = 0, scan = 0;
    if (const char* name = KeyName(code); name != nullptr && NamedKey(name, character, scan)) {
      pc::PushKeystroke(character, scan);
    }
  }

  void Text(std::string_view utf8) const {
    if (textFromAlt) return;
    size_t start = 0;
    while (start < utf8.size()) {
      size_t end = start + 1;
      while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
      const std::string_view one = utf8.substr(start, end - start);
      const std::string cp437 = Utf8ToCp437(one);
      // A character the PC cannot type is dropped rather than sent as '?'.
      if (cp437.size() == 1 && (cp437[0] != '?' || one == "?")) {
        pc::PushKeystroke(static_cast<uint8_t>(cp437[0]), ScanCodeOfCharacter(cp437[0]));
      }
      start = end;
    }
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        quit = true;
        break;
      case SDL_KEYDOWN:
        Key(event.key);
        break;
      case SDL_TEXTINPUT:
        Text(event.text.text);
        break;
      case SDL_MOUSEMOTION:
        MoveTo(event.motion.x, event.motion.y);
        SetButtons(ButtonBits(event.motion.state));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        MoveTo(event.button.x, event.button.y);
        const uint16_t bit = ButtonBits(SDL_BUTTON(event.button.button));
        SetButtons(event.button.state == SDL_PRESSED ? buttons | bit : buttons & ~bit);
        break;
      }
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // The frame moved under the cursor: put the cursor back on the pointer.
          cursorRawX = -1;
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          redrawDue = true;
        }
        break;
      default:
        break;
    }
  }

  void Pump(uint64_t realUs) {
    lastPumpUs = realUs;
    eventWaiting = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Handle(event);
    FollowDriver();
  }
};

WindowHost::WindowHost(WindowOptions options) : window_(std::make_unique<Window>()) {
  Window& w = *window_;
  w.options = std::move(options);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
  int width = w.options.width, height = w.options.height;
  if (width == 0) DefaultSize(width, height);
  uint32_t flags = SDL_WINDOW_RESIZABLE;
  if (w.options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w.window = SDL_CreateWindow("Trompelino", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags);
  if (w.window == nullptr) throw std::runtime_error(SDL_GetError());
  SDL_SetWindowMinimumSize(w.window, kScreenWidth, kScreenHeight);
  w.view = std::make_unique<WindowView>(w.window);
  SDL_ShowCursor(SDL_DISABLE);
  w.cursorRawX = pc::Display().pointerRawX;
  w.cursorRawY = pc::Display().pointerY;
  w.Rebase(pc::Clock());
  w.RedrawIfChanged();
}

WindowHost::~WindowHost() {
  Window& w = *window_;
  w.view.reset();
  if (w.window != nullptr) SDL_DestroyWindow(w.window);
  SDL_Quit();
}

void WindowHost::Idle(uint64_t until) {
  Window& w = *window_;
  const uint64_t clock = pc::Clock();
  uint64_t real = w.RealUs();
  if (real > clock + kMaxLagUs) {
    w.Rebase(clock);
    real = clock;
  }
  if (w.eventWaiting || real >= w.lastPumpUs + kPumpUs) w.Pump(real);
  if (w.quit) throw pc::ProgramEnd{0};
  if (until <= real) {
    if (real >= w.lastLookUs + kLookUs) {
      w.lastLookUs = real;
      w.RedrawIfChanged();
    }
    pc::AdvanceClock(until);
    return;
  }
  w.lastLookUs = real;
  w.RedrawIfChanged();
  const uint64_t wake = std::max(until, clock + kSliceUs);
  if (wake > real) {
    const auto ms = static_cast<int>((wake - real + 999) / 1000);
    w.eventWaiting = SDL_WaitEventTimeout(nullptr, ms) != 0;
  }
  pc::AdvanceClock(std::min(until, w.RealUs()));
}

void WindowHost::ConsoleOutput(std::string_view bytes) {
  std::string text = Cp437ToUtf8(bytes);
  std::erase(text, '\r');
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace host
