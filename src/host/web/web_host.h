// The web host: the emulated PC attached to a page in a browser. It hands each new picture the
// display shows to the page (which puts the newest into its canvas at the display's refresh), takes
// the keys and the mouse the page hands it, lets machine time pass no faster than real time by
// sleeping (which gives the browser its turn), stops machine time while the page is paused, and
// keeps the player's high scores in the browser's storage. It writes the session being recorded
// (the page has no threads for that), or plays a session back instead of the page's input.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "host/session/session_player.h"
#include "pc/pc.h"

namespace host {

class SessionRecorder;

class WebHost final : public pc::Host {
 public:
  // Called once by the page's main after the machine is booted on the player's folder: with the
  // recorder whose lines the host writes (Writing::ByHost), or the session it replays, or neither.
  // Both must outlive the host.
  explicit WebHost(SessionRecorder* recorder = nullptr, const Session* replay = nullptr);

  // Called by the machine at every idle point: delivers the input the page handed over (on a
  // whole millisecond of machine time), hands the page the display's picture when it changed,
  // sleeps while machine time would run ahead of real time (and while the page is paused) and
  // advances the clock.
  void Idle(uint64_t until) override;
  // The console also goes to the browser's console, as UTF-8 lines.
  void ConsoleOutput(std::string_view bytes) override;

  // Called by the page's main once the program ended: the last screen is drawn and stays.
  void ShowLast();
  // What the host does each time the page pauses the game, at the idle point it stands at.
  void AtPause(std::function<void()> atPause) { atPause_ = std::move(atPause); }
  // Whether the session replayed reached its end (the host then stopped the program there).
  bool ReplayAtEnd() const { return player_ && player_->Ended(); }

 private:
  // What the host does now and then where it gives the browser its turn.
  void Chores();

  // The picture stays as drawn until machine time reaches until.
  void Draw(bool always, uint64_t until);
  void Rebase(uint64_t machineUs);
  uint64_t RealUs() const;

  double baseMs_ = 0;  // real time, in the browser's milliseconds, at machine time baseUs_
  uint64_t baseUs_ = 0;
  double lastChangeMs_ = 0;
  uint64_t drawnChanges_ = 0;
  bool pointerDrawn_ = true;
  std::vector<uint8_t> shownRgb_;  // the picture last handed to the page
  std::vector<uint8_t> rgba_;
  double lastYieldMs_ = 0;
  double lastRecordsLookMs_ = 0;
  SessionRecorder* recorder_;
  double lastWriteMs_ = 0;
  std::optional<SessionPlayer> player_;
  std::function<void()> atPause_;
};

}  // namespace host
