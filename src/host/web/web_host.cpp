#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/session/session_recorder.h"
#include "host/shared/cp437.h"
#include "host/shared/input_layer.h"
#include "host/shared/launch.h"
#include "host/shared/pacing.h"
#include "host/shared/picture.h"
#include "host/web/web_input.h"
#include "host/web/web_records.h"

// What the page's script provides (web/page.js): the canvas, the record of what was delivered
// when, and the browser's console.
EM_JS(void, PageShow, (const uint8_t* rgba, int width, int height, double fromUs, double untilUs), {
  Module.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, fromUs, untilUs);
});
EM_JS(void, PageStillRight, (double fromUs, double untilUs),
      { Module.stillRight(fromUs, untilUs); });
// Sleeping gives the browser its turn; input from the page ends the sleep early.
EM_ASYNC_JS(void, PageSleep, (double ms), {
  await new Promise(function(resolve) {
    Module.wakeUp = resolve;
    setTimeout(resolve, ms);
  });
  Module.wakeUp = null;
});
EM_JS(void, PageConsole, (const char* utf8), { console.log(UTF8ToString(utf8)); });

namespace host {
namespace {

// While machine time catches up without sleeping, the browser still gets its turn this often.
constexpr double kYieldMs = 20;
// Paused, the host looks this often (the page's resuming wakes it at once).
constexpr double kPausedSleepMs = 250;
// A busy loop under a picture that has stood this long is a program waiting for input: the host
// then sleeps at least kStillSleepMs at a time, woken early by the input.
constexpr double kStillMs = 500;
constexpr double kStillSleepMs = 100;
// How often the host looks whether the game wrote its records.
constexpr double kRecordsLookMs = 250;
// How often the session's events reach its file, so that a page closed in a game keeps nearly
// all of it.
constexpr double kSessionWriteMs = 500;

}  // namespace

WebHost::WebHost(SessionRecorder* recorder, const Session* replay) : recorder_(recorder) {
  if (replay != nullptr) player_.emplace(*replay);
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
  const bool pointer = PagePointerDrawn();
  if (!always && view.changes == drawnChanges_ && pointer == pointerDrawn_) {
    // The picture on the page is still right.
    PageStillRight(static_cast<double>(pc::Clock()), static_cast<double>(until));
    return;
  }
  drawnChanges_ = view.changes;
  pointerDrawn_ = pointer;
  Image image = CaptureDisplay(view, pointer);
  if (!always && image.rgb == shownRgb_) {
    // Written again, but the same picture: nothing for the page to draw.
    PageStillRight(static_cast<double>(pc::Clock()), static_cast<double>(until));
    return;
  }
  lastChangeMs_ = now;
  rgba_.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
  for (size_t i = 0, o = 0; i < image.rgb.size(); i += 3, o += 4) {
    std::copy_n(&image.rgb[i], 3, &rgba_[o]);
    rgba_[o + 3] = 255;
  }
  shownRgb_ = std::move(image.rgb);
  PageShow(rgba_.data(), image.width, image.height, static_cast<double>(pc::Clock()),
           static_cast<double>(until));
}

void WebHost::Chores() {
  const double now = emscripten_get_now();
  if (recorder_ != nullptr && now >= lastWriteMs_ + kSessionWriteMs) {
    lastWriteMs_ = now;
    recorder_->WriteWaiting();
  }
  if (now >= lastRecordsLookMs_ + kRecordsLookMs) {
    lastRecordsLookMs_ = now;
    StoreRecordsIfWritten();
  }
}

void WebHost::Idle(uint64_t until) {
  const Stamp stamp = IdlePoint();
  if (player_) {
    // The replayed input comes at its own idle points, which the clock must not pass; the
    // page's own input reaches nothing.
    until = std::min(until, player_->Deliver(stamp));
    if (player_->Ended()) throw StopProgram{};
    DropPageInput();
  }
  if (PagePaused()) {
    Draw(true, until);
    if (atPause_) atPause_();
    // A paused game is the same game: machine time stands still, input waits.
    while (PagePaused()) PageSleep(kPausedSleepMs);
    DropPageInput();
    Rebase(pc::Clock());
  }
  const uint64_t clock = pc::Clock();
  uint64_t real = RealUs();
  const PaceStep step = Pace(real, clock, until);
  if (step.rebase) {
    Rebase(clock);
    real = clock;
  }
  // Input goes in on a whole millisecond before the end of an idle point, at its start, as the
  // runner's commands do after a wait of whole milliseconds: the same input at the same machine
  // times gives the same run.
  if (PageInputWaits()) {
    const uint64_t at = (clock + 999) / 1000 * 1000;
    if (at == clock && clock < until) {
      DeliverPageInput();
    } else if (at < until && at <= real + 1000) {
      pc::AdvanceClock(at);
      return;
    }
  }
  if (step.sleepUs == 0) {
    if (emscripten_get_now() >= lastYieldMs_ + kYieldMs) {
      Draw(false, until);
      Chores();
      emscripten_sleep(0);
      lastYieldMs_ = emscripten_get_now();
    }
    pc::AdvanceClock(step.advance);
    return;
  }
  Draw(false, until);
  Chores();
  const double sleepMs = std::ceil(static_cast<double>(step.sleepUs) / 1000);
  const bool waiting = until < clock + kSliceUs && emscripten_get_now() >= lastChangeMs_ + kStillMs;
  PageSleep(waiting ? std::max(sleepMs, kStillSleepMs) : sleepMs);
  lastYieldMs_ = emscripten_get_now();
  pc::AdvanceClock(std::min(step.advance, RealUs()));
}

void WebHost::ConsoleOutput(std::string_view bytes) {
  std::string text = ConsoleText(bytes);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty()) PageConsole(text.c_str());
}

void WebHost::ShowLast() {
  Draw(true, UINT64_MAX);
  StoreRecordsIfWritten();
}

}  // namespace host
