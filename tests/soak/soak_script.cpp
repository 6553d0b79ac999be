// soak-script SEED FRAMES: a random script for the runner, the same for the same seed, that
// plays at least FRAMES game frames (at 70 a second) over every screen: random keys, clicks,
// pointer moves, waits, and the driver unplugged and plugged back during games. It keeps the
// program running until its last step: it never sends ESC before then, and it clicks and moves
// the pointer only outside the zones of the screen it is on, except to go where it means to. The
// last step leaves the program, by ESC at the menu or by the driver gone at the credits.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "screen_common/click_zones.h"

namespace {

// splitmix64: small, and the same numbers on every machine and compiler.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // From low to high, both included.
  int Between(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1));
  }
  bool Chance(int percent) { return Between(1, 100) <= percent; }

 private:
  uint64_t state_;
};

constexpr int kFramesPerSecond = 70;
// Few lives, so that a game let go is soon over; the keys after it, every 2 s, answer the
// high-score screen whenever the game ends in that time.
constexpr int kMostLives = 2;
constexpr int kDrainKeys = 150;
// The speed slider's x for a speed of 59: the configuration puts speed v at x 164 + v.
constexpr int kSlowestFullSpeedX = 164 + 59;

bool Inside(const ScreenRect& r, int x, int y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

struct Point {
  int x, y;
};

Point Centre(const ScreenRect& r) {
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class Generator {
 public:
  Generator(uint64_t seed, uint64_t frames) : random_(seed), seed_(seed), frames_(frames) {}

  std::string Script() {
    out_ << "# soak-script " << seed_ << ' ' << frames_ << ": generated, do not edit\n";
    Line("key space");
    Line("until dac logotipo.pal within 3000");
    Line("key space");
    Line("until dac presenta.pal within 6000");
    Line("key space");
    AtMenu();
    Configuration(true);
    // Games lose their balls sooner than planned now and then: two and a half times is planned.
    while (gameMs_ < frames_ * 2500 / kFramesPerSecond) Episode();
    AtMenu();
    if (random_.Chance(50)) {
      Line("key esc");
      Line("until exit 0 within 10000");
      Line("expect mode text");
    } else {
      Line("mouse-driver off");
      Click(Centre(kMenuEntryZones[3]));
      Line("until exit 0 within 10000");
      Line("expect text \"Error: Driver de ratón no instalado o no compatible\"");
    }
    return out_.str();
  }

 private:
  void Line(const std::string& line) { out_ << line << '\n'; }

  void Wait(int ms) { Line("wait " + std::to_string(ms)); }

  void Move(Point p) { Line("move " + std::to_string(p.x) + ' ' + std::to_string(p.y)); }

  void Click(Point p) { Line("click " + std::to_string(p.x) + ' ' + std::to_string(p.y)); }

  // A point of the screen outside every zone given; now and then one off the screen, which the
  // driver clamps.
  Point Outside(const std::vector<ScreenRect>& zones) {
    for (;;) {
      const Point p = random_.Chance(5)
                          ? Point{random_.Between(-400, 700), random_.Between(-300, 500)}
                          : Point{random_.Between(0, 319), random_.Between(0, 199)};
      bool clear = true;
      for (const ScreenRect& z : zones) {
        // Clamped, an off-screen click may still land in a zone.
        const int cx = p.x < 0 ? 0 : (p.x > 319 ? 319 : p.x);
        const int cy = p.y < 0 ? 0 : (p.y > 199 ? 199 : p.y);
        if (Inside(z, cx, cy)) clear = false;
      }
      if (clear) return p;
    }
  }

  // A key that no screen but the game acts on, and the game only as a player would.
  std::string HarmlessKey() {
    static constexpr const char* kNamed[] = {"enter", "space", "backspace", "tab", "up",   "down",
                                             "left",  "right", "home",      "end", "pgup", "pgdn",
                                             "ins",   "del",   "f1",        "f5",  "f10",  "alt+p"};
    if (random_.Chance(50)) return kNamed[random_.Between(0, std::size(kNamed) - 1)];
    static constexpr std::string_view kPrintable = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz0123456789.,";
    return std::string(1,
                       kPrintable[static_cast<size_t>(random_.Between(0, kPrintable.size() - 1))]);
  }

  // Random play on a screen whose zones are not to be clicked or moved into, for about ms of
  // machine time.
  void Wander(const std::vector<ScreenRect>& zones, int ms) {
    for (int spent = 0; spent < ms;) {
      switch (random_.Between(0, 5)) {
        case 0:
          // After a click the left button's flag stays set, and the pointer moved into a zone
          // counts as a click there.
          Move(Outside(zones));
          break;
        case 1:
          Click(Outside(zones));
          break;
        case 2:
          Line("key " + HarmlessKey());
          break;
        case 3:
          Line("press right");
          Line("release right");
          break;
        default: {
          const int wait = random_.Between(0, 1500);
          Wait(wait);
          spent += wait;
        }
      }
    }
  }

  void AtMenu() {
    Line("until dac menus.pal within 60000");
    if (random_.Chance(30)) Wander({std::begin(kMenuEntryZones), std::end(kMenuEntryZones)}, 800);
  }

  void Episode() {
    AtMenu();
    const int pick = random_.Between(1, 100);
    if (pick <= 55) {
      Game();
    } else if (pick <= 70) {
      Configuration();
    } else if (pick <= 85) {
      Information(random_.Chance(50) ? 1 : 4);
    } else {
      Credits();
    }
  }

  // A key the game must see: each frame takes one key and drops the rest, so it comes alone.
  void GameKey(const std::string& key) {
    Wait(100);
    Line("key " + key);
    Wait(100);
  }

  // A game: a while with the paddle following the ball (let go now and then), then let go for good,
  // the pointer far left and far right by turns, until the balls are lost and the game is over;
  // keys all along answer the high-score screen. ESC is never sent: the game may already be over
  // and ESC at the menu ends the program. Clicks avoid the menu's entries for the same reason.
  void Game() {
    const std::vector<ScreenRect> menu(std::begin(kMenuEntryZones), std::end(kMenuEntryZones));
    Click(Centre(kMenuEntryZones[0]));
    Line("until dac Trompe.pal within 5000");
    if (random_.Chance(30)) {
      // Unplugged only while the first ball is held, which it is for 250 frames unless launched:
      // the game cannot end before the driver is back, so the next menu finds it.
      Line("mouse-driver off");
      for (int spent = 0; spent < 3000;) {
        const int wait = random_.Between(0, 600);
        Move(Outside({}));
        Wait(wait);
        spent += wait;
      }
      Line("mouse-driver on");
    }
    if (random_.Chance(85)) {
      const int seconds = random_.Between(10, 90);
      GameKey("alt+a");
      for (int spent = 0; spent < seconds * 1000;) {
        const int part = random_.Between(1000, 6000);
        if (random_.Chance(15)) {
          GameKey("alt+a");
          Wander(menu, 2500);
          GameKey("alt+a");
        } else {
          Wander(menu, part);
        }
        spent += part;
      }
      GameKey("alt+a");
      gameMs_ += static_cast<uint64_t>(seconds) * 1000;
    }
    // A paddle that stays put may catch the ball for ever: it changes sides every 20 s.
    for (int i = 0; i < kDrainKeys; ++i) {
      if (i % 10 == 0) Move({i % 20 == 0 ? 0 : 319, 190});
      Wait(2000);
      Line("key " + std::string(random_.Chance(70) ? "enter" : HarmlessKey()));
    }
    gameMs_ += 5000;  // about what a game let go lasts with one or two lives
  }

  // The first time, one or two lives are chosen before anything else.
  void Configuration(bool first = false) {
    Click(Centre(kMenuEntryZones[2]));
    Line("until dac Trompe.pal within 5000");
    if (first) Click(Centre(kLivesZones[random_.Between(0, kMostLives - 1)]));
    // Every zone, not just the exit: with the button's flag still set, a pointer moved into the
    // slider or a number is a click there.
    std::vector<ScreenRect> zones = {kConfigExitZone, kSpeedSliderZone};
    zones.insert(zones.end(), std::begin(kLivesZones), std::end(kLivesZones));
    zones.insert(zones.end(), std::begin(kStartLevelZones), std::end(kStartLevelZones));
    const int choices = random_.Between(0, 6);
    for (int i = 0; i < choices; ++i) {
      switch (random_.Between(0, 2)) {
        case 0:
          Click(Centre(kLivesZones[random_.Between(0, kMostLives - 1)]));
          break;
        case 1:
          Click(Centre(kStartLevelZones[random_.Between(0, 5)]));
          break;
        default:
          // Speeds from 59 up: below it every frame waits up to 228 ms more, and a game let go
          // could outlast the keys sent after it.
          Click({random_.Between(kSlowestFullSpeedX, kSpeedSliderZone.right - 1),
                 Centre(kSpeedSliderZone).y});
      }
      Wander(zones, random_.Between(0, 1500));
    }
    Click(Centre(kConfigExitZone));
  }

  void Information(int entry) {
    Click(Centre(kMenuEntryZones[entry]));
    Line("until dac Trompe.pal within 5000");
    const std::vector<ScreenRect> zones = {kInfoBackZone, kInfoContinueZone};
    Wander(zones, random_.Between(0, 3000));
    if (random_.Chance(30)) {
      Click(Centre(kInfoBackZone));
      return;
    }
    Click(Centre(kInfoContinueZone));
    Wait(1500);
    Wander(zones, random_.Between(0, 3000));
    Click(Centre(random_.Chance(50) ? kInfoBackZone : kInfoContinueZone));
  }

  void Credits() {
    Click(Centre(kMenuEntryZones[3]));
    Line("until dac creditos.pal within 5000");
    Wander({kCreditsBackZone}, random_.Between(0, 3000));
    Click(Centre(kCreditsBackZone));
  }

  Random random_;
  uint64_t seed_ = 0;
  uint64_t frames_;
  uint64_t gameMs_ = 0;
  std::ostringstream out_;
};

bool Number(std::string_view word, uint64_t& value) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc{} && end == word.data() + word.size();
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 0, frames = 0;
  if (argc != 3 || !Number(argv[1], seed) || !Number(argv[2], frames)) {
    std::fprintf(stderr, "usage: soak-script SEED FRAMES\n");
    return 2;
  }
  Generator generator(seed, frames);
  std::cout << generator.Script();
  return std::cout.flush() ? 0 : 1;
}
