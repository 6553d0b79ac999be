#include "platform/host/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/cp437.h"
#include "platform/host/display.h"
#include "platform/host/input.h"
#include "platform/host/scancodes.h"
#include "platform/host/web_records.h"

// What the page's script provides (web/page.js): the canvas, the record of what was delivered
// when, and the browser's console.
EM_JS(void, PageShow, (const uint8_t* rgba, int width, int height, double fromUs, double untilUs), {
  Module.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, fromUs, untilUs);
});
EM_JS(void, PageStillRight, (double fromUs, double untilUs),
      { Module.stillRight(fromUs, untilUs); });
EM_JS(void, PageDelivered, (int kind, int a, int b, double clockUs),
      { Module.delivered(kind, a, b, clockUs); });
EM_JS(void, PageConsole, (const char* utf8), { console.log(UTF8ToString(utf8)); });

namespace host {
namespace {

constexpr int kScreenWidth = 320, kScreenHeight = 200;
// As in the window: machine time may lag real time this far and catch up, no further.
constexpr uint64_t kMaxLagUs = 250000;
// The shortest sleep; a program polling every 1 ms sleeps in slices this long.
constexpr uint64_t kSliceUs = 10000;
// While machine time catches up without sleeping, the browser still gets its turn this often.
constexpr double kYieldMs = 20;
// The page is drawn at most once a refresh.
constexpr double kDrawMs = pc::kRefreshUs / 1000.0;
constexpr unsigned kPausedSleepMs = 50;
// How often the host looks whether the game wrote its records.
constexpr double kRecordsLookMs = 250;

struct Input {
  enum Kind { Key, Mouse } kind;
  int a, b, buttons;  // key: character, scan; mouse: screen pixel and buttons
};

std::vector<Input> pending;
// Where the page writes a key's KeyboardEvent.code and the character it types, as UTF-8.
char codeBuffer[32];
char typedBuffer[8];
bool paused = false;
// The pointer as the page last placed it (a raw driver position) and its buttons.
int cursorRawX = -1, cursorRawY = -1;
uint16_t buttons = 0;

// KeyboardEvent.code of the keys that type no character, by their BIOS key names.
struct NamedCode {
  const char* code;
  const char* name;
};
constexpr NamedCode kNamedCodes[] = {
    {"Escape", "esc"},
    {"Enter", "enter"},
    {"NumpadEnter", "enter"},
    {"Backspace", "backspace"},
    {"Tab", "tab"},
    {"ArrowUp", "up"},
    {"ArrowDown", "down"},
    {"ArrowLeft", "left"},
    {"ArrowRight", "right"},
    {"Home", "home"},
    {"End", "end"},
    {"PageUp", "pgup"},
    {"PageDown", "pgdn"},
    {"Insert", "ins"},
    {"Delete", "del"},
    {"F1", "f1"},
    {"F2", "f2"},
    {"F3", "f3"},
    {"F4", "f4"},
    {"F5", "f5"},
    {"F6", "f6"},
    {"F7", "f7"},
    {"F8", "f8"},
    {"F9", "f9"},
    {"F10", "f10"},
};

// The keystroke of a key: the BIOS key of a named key, character 0 with the letter's scan code
// for Alt+letter, or the typed character (UTF-8) with its scan code. False when the PC has no
// such keystroke.
bool KeystrokeOf(std::string_view code, std::string_view typed, bool alt, uint8_t& character,
                 uint8_t& scan) {
  for (const NamedCode& k : kNamedCodes) {
    if (code == k.code) return NamedKey(k.name, character, scan);
  }
  if (alt) {
    if (code.size() != 4 || !code.starts_with("Key")) return false;
    character = 0;
    scan = ScanCodeOfCharacter(static_cast<char>(code[3] - 'A' + 'a'));
    return true;
  }
  const std::string cp437 = Utf8ToCp437(typed);
  // A character the PC cannot type is dropped rather than sent as '?'.
  if (cp437.size() != 1 || (cp437[0] == '?' && typed != "?")) return false;
  character = static_cast<uint8_t>(cp437[0]);
  scan = ScanCodeOfCharacter(cp437[0]);
  return true;
}

}  // namespace

WebHost::WebHost() {
  Rebase(pc::Clock());
  Draw(true, pc::Clock());
}

uint64_t WebHost::RealUs() const {
  const double elapsed = std::max(0.0, emscripten_get_now() - baseMs_);
  return baseUs_ + static_cast<uint64_t>(elapsed * 1000);
}

void WebHost::Rebase(uint64_t machineUs) {
  baseMs_ = emscripten_get_now();
  baseUs_ = machineUs;
}

void WebHost::Draw(bool always, uint64_t until) {
  const double now = emscripten_get_now();
  const pc::DisplayView view = pc::Display();
  if (!always && view.changes == drawnChanges_) {
    // The picture on the page is still right.
    PageStillRight(static_cast<double>(pc::Clock()), static_cast<double>(until));
    return;
  }
  if (!always && now < lastDrawMs_ + kDrawMs) return;
  lastDrawMs_ = now;
  drawnChanges_ = view.changes;
  const Image image = CaptureDisplay(view, true);
  rgba_.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
  for (size_t i = 0, o = 0; i < image.rgb.size(); i += 3, o += 4) {
    std::copy_n(&image.rgb[i], 3, &rgba_[o]);
    rgba_[o + 3] = 255;
  }
  PageShow(rgba_.data(), image.width, image.height, static_cast<double>(pc::Clock()),
           static_cast<double>(until));
}

void WebHost::Deliver() {
  const double clock = static_cast<double>(pc::Clock());
  for (const Input& in : pending) {
    if (in.kind == Input::Key) {
      Keystroke(static_cast<uint8_t>(in.a), static_cast<uint8_t>(in.b));
      PageDelivered(0, in.a, in.b, clock);
      continue;
    }
    if (2 * in.a != cursorRawX || in.b != cursorRawY) {
      cursorRawX = 2 * in.a;
      cursorRawY = in.b;
      MouseMove(cursorRawX, cursorRawY);
      PageDelivered(1, in.a, in.b, clock);
    }
    if (in.buttons != buttons) {
      buttons = static_cast<uint16_t>(in.buttons);
      MouseButtons(buttons);
      PageDelivered(2, in.buttons, 0, clock);
    }
  }
  pending.clear();
}

void WebHost::Idle(uint64_t until) {
  IdlePoint();
  if (paused) {
    Draw(true, until);
    // A paused game is the same game: machine time stands still, input waits.
    while (paused) emscripten_sleep(kPausedSleepMs);
    pending.clear();
    Rebase(pc::Clock());
  }
  const uint64_t clock = pc::Clock();
  uint64_t real = RealUs();
  if (real > clock + kMaxLagUs) {
    Rebase(clock);
    real = clock;
  }
  // Input goes in on a whole millisecond before the end of an idle point, at its start, as the
  // runner's commands do after a wait of whole milliseconds: the same input at the same machine
  // times gives the same run.
  if (!pending.empty()) {
    const uint64_t at = (clock + 999) / 1000 * 1000;
    if (at == clock && clock < until) {
      Deliver();
    } else if (at < until && at <= real + 1000) {
      pc::AdvanceClock(at);
      return;
    }
  }
  if (until <= real) {
    if (emscripten_get_now() >= lastYieldMs_ + kYieldMs) {
      Draw(false, until);
      emscripten_sleep(0);
      lastYieldMs_ = emscripten_get_now();
    }
    pc::AdvanceClock(until);
    return;
  }
  Draw(false, until);
  if (const double now = emscripten_get_now(); now >= lastRecordsLookMs_ + kRecordsLookMs) {
    lastRecordsLookMs_ = now;
    StoreRecordsIfWritten();
  }
  const uint64_t wake = std::max(until, clock + kSliceUs);
  emscripten_sleep(static_cast<unsigned>((wake - real + 999) / 1000));
  lastYieldMs_ = emscripten_get_now();
  pc::AdvanceClock(std::min(until, RealUs()));
}

void WebHost::ConsoleOutput(std::string_view bytes) {
  std::string text = Cp437ToUtf8(bytes);
  std::erase(text, '\r');
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty()) PageConsole(text.c_str());
}

void WebHost::ShowLast() {
  Draw(true, UINT64_MAX);
  StoreRecordsIfWritten();
}

}  // namespace host

// Called by the page's script, also while the program sleeps (never through ccall then).
extern "C" {

EMSCRIPTEN_KEEPALIVE char* web_code_buffer() {
  return host::codeBuffer;
}

EMSCRIPTEN_KEEPALIVE char* web_typed_buffer() {
  return host::typedBuffer;
}

// A key went down: its KeyboardEvent.code and the character it types (empty for none) are in
// the buffers; alt tells whether Alt (not AltGr) is held.
EMSCRIPTEN_KEEPALIVE void web_key(int alt) {
  host::codeBuffer[sizeof host::codeBuffer - 1] = '\0';
  host::typedBuffer[sizeof host::typedBuffer - 1] = '\0';
  uint8_t character = 0, scan = 0;
  if (host::KeystrokeOf(host::codeBuffer, host::typedBuffer, alt != 0, character, scan)) {
    host::pending.push_back({host::Input::Key, character, scan, 0});
  }
}

// The pointer is over screen pixel (x, y) with these buttons (bit 0 left, bit 1 right).
EMSCRIPTEN_KEEPALIVE void web_mouse(int x, int y, int buttonBits) {
  host::pending.push_back({host::Input::Mouse, std::clamp(x, 0, host::kScreenWidth - 1),
                           std::clamp(y, 0, host::kScreenHeight - 1), buttonBits & 3});
}

EMSCRIPTEN_KEEPALIVE void web_pause(int on) {
  host::paused = on != 0;
}

}  // extern "C"
