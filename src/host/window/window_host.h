// The window host: the emulated PC attached to an SDL2 window and to real time. It shows what
// the display shows, turns keys and the mouse into BIOS keystrokes and driver events, lets
// machine time pass no faster than real time, and copies the console to standard output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/session/session.h"
#include "host/window/window_settings.h"
#include "host/window/window_view.h"
#include "pc/pc.h"

namespace host {

// Exit codes of the window program besides the game's own.
constexpr int kExitClosed = 0;       // the window was closed, or SIGINT arrived
constexpr int kExitCannotStart = 1;  // a file it writes (the trace, an export) cannot be written
constexpr int kExitBadInput = 2;     // a data folder, mod, session or tar that cannot be used
constexpr int kExitFailed = 70;      // SDL or the window failed, or the program faulted

struct WindowOptions {
  bool fullScreen = false;
  // 0: the largest frame of whole-number scaling that fits the display's usable area (else the
  // largest whole multiple of 320 x 240). Larger than that area, the window is made to fit it.
  int width = 0, height = 0;
  ViewChoice look;
  // Where the window last was on the desktop: taken when the window lies inside the usable area
  // there.
  bool placed = false;
  int x = 0, y = 0;
  // The settings file's contents: its keys are the window's own, and what the player changes
  // (size, place, full screen, scaling, aspect) is written back into it when keepSettings.
  WindowSettings saved;
  bool keepSettings = false;
  std::string screenshots = ".";  // the folder Ctrl+F5 writes into
  double padSpeed = 1.0;          // how fast a gamepad's stick moves the pointer (pad_pointer.h)
  // A session played back at real speed instead of the player's input; it must outlive the host.
  const Session* replay = nullptr;
};

class WindowHost final : public pc::Host {
 public:
  // Called once by trompelino's main after the machine is powered on: opens the window. Throws
  // std::runtime_error when SDL or the window cannot be set up.
  explicit WindowHost(WindowOptions options);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Called by the machine at every idle point: pushes the input that arrived (or the replayed
  // session's), redraws the window when the display changed, sleeps while machine time would run
  // ahead of real time and advances the clock. The Pause key and the window's losing the focus
  // pause: the clock stands still and the call returns only when the pause ends. Throws
  // pc::ProgramEnd{kExitClosed} when the window was closed or destroyed, SIGINT arrived or the
  // replayed session ended.
  void Idle(uint64_t until) override;
  // The host ended the program (rather than the program itself).
  bool Ended() const;
  // Whether the replayed session reached its end (then Ended holds too).
  bool ReplayAtEnd() const;
  // Called by trompelino's main once the program has ended, with its exit code and, after a
  // run-time error of a file, what the failing operation did with which file: when it ended on
  // a text screen (the closing screen) or by a run-time error, and not by the window's closing
  // nor in a replay, the window goes on showing it, "pulsa una tecla" in its title, until a
  // key, a click or closing; a run-time error's report and file over the picture.
  void KeepLastScreen(int code, const std::string& failedFile);
  // Called at the end of a replay of a session cut short (its program was killed or crashed):
  // says so over its last picture, with the session's name and where it stops, "pulsa una
  // tecla" in the title, until a key, a click or closing.
  void ShowCutShort(const std::string& sessionName, uint64_t stopsAtMs);
  // Called by the machine's console: the CP437 bytes, as UTF-8 without CR, to standard output.
  void ConsoleOutput(std::string_view bytes) override;

 private:
  struct Window;
  std::unique_ptr<Window> window_;
};

}  // namespace host
