/*
 * Turns the window's settings into the lines of window.conf and back. Loading starts from the
 * defaults and lays each understood line over them, so a missing file or a bad line costs only
 * what it would have set. Saving writes the whole text anew through ReplaceFile. The reader and
 * the writer share the tables of action and modifier names, and a setting added to one has to be
 * added to the other. Without a configuration folder the path is empty, and then nothing is loaded
 * or saved.
 */
#include "host/window/window_settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/disk/file_writes.h"
#include "host/shared/data_folders.h"
#include "host/shared/pad_pointer.h"

namespace host {
namespace {

// Indexed like WindowSettings::keys, so the order must be that of WindowAction; a name out of
// place would give its keys to another action.
constexpr const char* kActionNames[kWindowActions] = {"pause",      "help",   "fullscreen",
                                                      "screenshot", "aspect", "scaling"};
// SDL's masks here hold the left and the right key of each pair. The order is the one in which
// WindowKeyName writes them.
constexpr struct {
  const char* name;
  uint16_t mod;
} kModifiers[] = {{"Ctrl+", KMOD_CTRL}, {"Alt+", KMOD_ALT}, {"Shift+", KMOD_SHIFT}};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Lines are cut at the line feed alone, so a file with Windows line ends leaves a carriage
  // return to take off here.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool ReadNumbers(std::string_view text, char between, int& a, int& b) {
  const std::string value(text);
  char separator = 0, rest = 0;
  // The fourth conversion is there to fail: "960x720" fills three, "960x720p" fills four and is
  // refused, "960" fills one. The separator is compared afterwards, since "960,720" fills three as
  // well.
  return std::sscanf(value.c_str(), "%d%c%d%c", &a, &separator, &b, &rest) == 3 &&
         separator == between;
}

}  // namespace

WindowKeys DefaultWindowKeys() {
  WindowKeys keys;
  keys[static_cast<size_t>(WindowAction::Pause)] = {{SDLK_F12, KMOD_NONE}, {SDLK_PAUSE, KMOD_NONE}};
  keys[static_cast<size_t>(WindowAction::Help)] = {{SDLK_F1, KMOD_CTRL}};
  // The Enter key of the number pad has a key code of its own in SDL and must be listed beside
  // Return.
  keys[static_cast<size_t>(WindowAction::FullScreen)] = {
      {SDLK_RETURN, KMOD_ALT}, {SDLK_KP_ENTER, KMOD_ALT}, {SDLK_F11, KMOD_NONE}};
  keys[static_cast<size_t>(WindowAction::Screenshot)] = {{SDLK_F5, KMOD_CTRL}};
  keys[static_cast<size_t>(WindowAction::Aspect)] = {{SDLK_F7, KMOD_CTRL}};
  keys[static_cast<size_t>(WindowAction::Scaling)] = {{SDLK_F8, KMOD_CTRL}};
  return keys;
}

std::string WindowKeyName(const WindowKey& key) {
  std::string name;
  for (const auto& m : kModifiers) {
    // One bit of the mask is enough, so a key kept with only the left Ctrl is still written
    // "Ctrl+".
    if ((key.mod & m.mod) != 0) name += m.name;
  }
  return name + SDL_GetKeyName(key.code);
}

bool ReadWindowKey(std::string_view text, WindowKey& key) {
  key = {};
  // Goes round until no prefix was taken, so the modifiers may come in any order: "Shift+Ctrl+F5"
  // loses "Shift+" in the first round and "Ctrl+" in the second. A prefix is taken only if
  // something follows it.
  for (bool more = true; more;) {
    more = false;
    for (const auto& m : kModifiers) {
      if (text.starts_with(m.name) && text.size() > std::string_view(m.name).size()) {
        key.mod = static_cast<uint16_t>(key.mod | m.mod);
        text.remove_prefix(std::string_view(m.name).size());
        more = true;
      }
    }
  }
  key.code = SDL_GetKeyFromName(std::string(text).c_str());
  return key.code != SDLK_UNKNOWN;
}

std::string WindowSettingsPath() {
  const std::string folder = ConfigFolder();
  if (folder.empty()) return {};
  return (std::filesystem::path(folder) / "window.conf").string();
}

// Lines are applied in order, so the later of two for the same setting wins. Each problem is added
// with its line number, counting blank lines and comments too.
void ReadWindowSettings(std::string_view text, WindowSettings& settings,
                        std::vector<std::string>& problems) {
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // The last line may lack its line feed; taking off all that is left then ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    const std::string_view name = Trimmed(line.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : Trimmed(line.substr(equals + 1));
    std::string problem;
    bool understood = equals != std::string_view::npos;
    if (!understood) {
      problem = "no \"=\"";
    } else if (name == "window") {
      int w = 0, h = 0;
      // Not smaller than the game's own screen, and no larger than what --window accepts.
      understood = ReadNumbers(value, 'x', w, h) && w >= pc::kScreenWidth &&
                   h >= pc::kScreenHeight && w <= 16384 && h <= 16384;
      if (understood) {
        settings.width = w;
        settings.height = h;
      }
    } else if (name == "place") {
      int x = 0, y = 0;
      // Negative places are valid: a display can lie to the left of the main one or above it.
      understood =
          ReadNumbers(value, ',', x, y) && x > -16384 && x < 16384 && y > -16384 && y < 16384;
      if (understood) {
        settings.placed = true;
        settings.x = x;
        settings.y = y;
      }
    } else if (name == "fullscreen") {
      // ReadAspect serves here for its "on" and "off".
      understood = ReadAspect(value, settings.fullScreen, problem);
    } else if (name == "scale") {
      understood = ReadScaling(value, settings.look.scaling, problem);
    } else if (name == "aspect") {
      understood = ReadAspect(value, settings.look.aspect, problem);
    } else if (name == "pad_speed") {
      understood = ReadPadSpeed(value, settings.padSpeed);
      if (!understood) problem = "no pad speed " + std::string(value) + " (0.25 to 4)";
    } else if (name.starts_with("keys.")) {
      understood = false;
      for (size_t a = 0; a < kWindowActions; ++a) {
        if (name.substr(5) != kActionNames[a]) continue;
        std::vector<WindowKey> keys;
        understood = true;
        // An empty value is understood and leaves the action without a key, which is also how the
        // writer puts such an action down.
        for (std::string_view rest = value; understood && !rest.empty();) {
          const size_t comma = rest.find(',');
          const std::string_view word = Trimmed(rest.substr(0, comma));
          rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
          WindowKey key;
          if (word.empty()) continue;
          if (!ReadWindowKey(word, key)) {
            understood = false;
            problem = "no key " + std::string(word);
          }
          keys.push_back(key);
        }
        // The list replaces the old one only as a whole: with one unknown name in it, the action
        // keeps the keys it had.
        if (understood) settings.keys[a] = keys;
      }
    } else {
      understood = false;
      problem = "no setting " + std::string(name);
    }
    if (!understood) {
      problems.push_back("line " + std::to_string(number) + ": " +
                         (problem.empty() ? "bad value \"" + std::string(value) + "\"" : problem));
    }
  }
}

std::string WindowSettingsText(const WindowSettings& settings) {
  std::string text =
      "# The window of trompelino, as last left: it writes this file when they change. The\n"
      "# game's own settings (lives, start level, speed) are the game's, and not kept.\n"
      "# Keys: SDL's key names after Ctrl+, Alt+ or Shift+, a comma between two.\n";
  // A size or place that is not known gets no line, so that the next load finds none either.
  if (settings.width > 0) {
    text +=
        "window = " + std::to_string(settings.width) + "x" + std::to_string(settings.height) + "\n";
  }
  if (settings.placed) {
    text += "place = " + std::to_string(settings.x) + "," + std::to_string(settings.y) + "\n";
  }
  text += std::string("fullscreen = ") + (settings.fullScreen ? "on" : "off") + "\n";
  text += std::string("scale = ") + ScalingWord(settings.look.scaling) + "\n";
  text += std::string("aspect = ") + (settings.look.aspect ? "on" : "off") + "\n";
  char speed[32];
  // The shortest form: 1 is written "1" and not "1.000000".
  std::snprintf(speed, sizeof speed, "%g", settings.padSpeed);
  text += std::string("pad_speed = ") + speed + "\n";
  for (size_t a = 0; a < kWindowActions; ++a) {
    text += std::string("keys.") + kActionNames[a] + " =";
    // The first key follows a blank, the others a comma, as in "keys.pause = F12, Pause".
    const char* between = " ";
    for (const WindowKey& key : settings.keys[a]) {
      text += between + WindowKeyName(key);
      between = ", ";
    }
    text += "\n";
  }
  return text;
}

WindowSettings LoadWindowSettings() {
  WindowSettings settings;
  const std::string path = WindowSettingsPath();
  if (path.empty()) return settings;
  std::ifstream file(path, std::ios::binary);
  // No file is the normal case of a first run and is not reported.
  if (!file) return settings;
  std::ostringstream text;
  text << file.rdbuf();
  std::vector<std::string> problems;
  ReadWindowSettings(text.str(), settings, problems);
  for (const std::string& problem : problems) {
    std::fprintf(stderr, "trompelino: %s, %s: left out\n", path.c_str(), problem.c_str());
  }
  return settings;
}

bool SaveWindowSettings(const WindowSettings& settings) {
  const std::string path = WindowSettingsPath();
  if (path.empty()) return false;
  std::error_code error;
  // The error is not looked at: if the folder cannot be made, ReplaceFile fails next and its
  // reason is printed.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (const int failed = host::ReplaceFile(path, WindowSettingsText(settings)); failed != 0) {
    std::fprintf(stderr, "trompelino: the window's settings are not kept: %s: %s\n", path.c_str(),
                 host::WriteProblem(failed).c_str());
    return false;
  }
  return true;
}

}  // namespace host
