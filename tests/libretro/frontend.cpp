// A frontend of our own for the libretro core: loads the .so, starts it without content and
// calls retro_run a given number of times, with the input of a file of frames, as a frontend
// would (the keyboard callback, the mouse, the pointer and the RetroPad). It checks what every
// frontend relies on (one input poll and one picture a run, the samples adding up to the machine
// time played) and can write the runner's script for the same input, the last picture and the
// save memory, and the input as a RetroArch input movie (--movie: the keyboard is not in it).
// It saves a state after a frame (--save-at), and loads it again at a later frame (--load-at,
// in the same core or after unloading and loading it, --fresh), its own devices and input file
// put back to where they were at the save, so that the frames after it are played again with
// the same input; --hashes writes a digest of each frame's picture, --refuse-at checks that the
// core refuses a state (and plays on).
//
//   libretro-frontend CORE FRAMES [--input FILE] [--runner-script FILE] [--shot FILE.ppm]
//     [--save-dir DIR] [--system-dir DIR] [--sram-in FILE] [--sram-out FILE]
//     [--sram-held FRAME FILE]
//     [--option KEY=VALUE]... [--reset-at FRAME] [--movie FILE.bsv] [--bench] [--no-video]
//     [--save-at FRAME FILE] [--load-at FRAME [--fresh]] [--refuse-at FRAME FILE]
//     [--hashes FILE] [--no-bitmasks]
//
// The input file has a line a command, `FRAME COMMAND`, frames counted from 0:
//   key SPEC | type TEXT        keys, as the runner names them, through the keyboard callback
//   touch X Y | untouch         the pointer pressed at screen pixel (X, Y), released
//   mouse DX DY                 the mouse moved by (DX, DY)
//   button left|right down|up   a mouse button
//   pad NAME down|up            a RetroPad button: b a y x start select left right up down
//   stick X Y                   the left stick (-32768..32767)
//   aim X Y | aim off           the light gun aimed at screen pixel (X, Y), or away
//   gun NAME down|up            a light gun button: trigger aux_a start select
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "libretro.h"

namespace {

struct Api {
  void (*set_environment)(retro_environment_t);
  void (*set_video_refresh)(retro_video_refresh_t);
  void (*set_audio_sample)(retro_audio_sample_t);
  void (*set_audio_sample_batch)(retro_audio_sample_batch_t);
  void (*set_input_poll)(retro_input_poll_t);
  void (*set_input_state)(retro_input_state_t);
  void (*init)();
  void (*deinit)();
  unsigned (*api_version)();
  void (*get_system_info)(retro_system_info*);
  void (*get_system_av_info)(retro_system_av_info*);
  void (*reset)();
  void (*run)();
  size_t (*serialize_size)();
  bool (*serialize)(void*, size_t);
  bool (*unserialize)(const void*, size_t);
  bool (*load_game)(const retro_game_info*);
  void (*unload_game)();
  void* (*get_memory_data)(unsigned);
  size_t (*get_memory_size)(unsigned);
};

struct Command {
  uint64_t frame;
  std::string verb;
  std::vector<std::string> words;
  std::string rest;
};

std::string saveDir, systemDir;
std::map<std::string, std::string> options;
retro_keyboard_event_t keyboard = nullptr;
retro_pixel_format format = RETRO_PIXEL_FORMAT_0RGB1555;
bool shutdownAsked = false;
// A benchmark measures the core: the frontend then keeps no copies, checks no samples and
// records no movie; with --no-video it says it wants no pictures.
bool bench = false;
bool noVideo = false;
// The pad's buttons are answered all at once, as RetroArch does, unless --no-bitmasks.
bool bitmasks = true;

// What the devices hold this frame.
int16_t mouseDx = 0, mouseDy = 0, stickX = 0, stickY = 0;
bool mouseLeft = false, mouseRight = false, touching = false;
int touchX = 0, touchY = 0;
bool aiming = false;
int aimX = 0, aimY = 0, aimedX = -1, aimedY = -1;  // aimed: where the runner's pointer went
std::set<unsigned> gunHeld;

// The middle of screen pixel at of size, on the frontend's -32767..32767 scale.
int16_t Scaled(int at, int size) {
  return static_cast<int16_t>((at * 65536 + 32768) / size - 32768);
}
std::set<unsigned> padHeld;

int polls = 0, pictures = 0;
uint64_t samples = 0;
std::vector<uint32_t> picture;
unsigned pictureWidth = 0, pictureHeight = 0;

[[noreturn]] void Die(const std::string& why) {
  std::cerr << "libretro-frontend: " << why << '\n';
  std::exit(1);
}

void CoreLog(retro_log_level level, const char* format_, ...) {
  if (level < RETRO_LOG_WARN && std::getenv("FRONTEND_VERBOSE") == nullptr) return;
  va_list args;
  va_start(args, format_);
  std::vfprintf(stderr, format_, args);
  va_end(args);
}

bool Environment(unsigned cmd, void* data) {
  switch (cmd) {
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
    case RETRO_ENVIRONMENT_SET_GEOMETRY:
      return true;
    case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
      *static_cast<unsigned*>(data) = 1;
      return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS:
      for (auto* o = static_cast<const retro_core_option_definition*>(data); o->key != nullptr;
           ++o) {
        if (options.count(o->key) == 0) options[o->key] = o->default_value;
      }
      return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
      auto* v = static_cast<retro_variable*>(data);
      const auto found = options.find(v->key);
      if (found == options.end()) return false;
      v->value = found->second.c_str();
      return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
      *static_cast<bool*>(data) = false;
      return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = CoreLog;
      return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      format = *static_cast<const retro_pixel_format*>(data);
      return format == RETRO_PIXEL_FORMAT_XRGB8888;
    case RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE:
      *static_cast<int*>(data) = noVideo ? 2 : 3;
      return true;
    case RETRO_ENVIRONMENT_GET_CAN_DUPE:
      *static_cast<bool*>(data) = true;
      return true;
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
      keyboard = static_cast<const retro_keyboard_callback*>(data)->callback;
      return true;
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
      if (saveDir.empty()) return false;
      *static_cast<const char**>(data) = saveDir.c_str();
      return true;
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
      if (systemDir.empty()) return false;
      *static_cast<const char**>(data) = systemDir.c_str();
      return true;
    case RETRO_ENVIRONMENT_SHUTDOWN:
      shutdownAsked = true;
      return true;
    case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS:
      return bitmasks;
    default:
      return false;
  }
}

void Video(const void* data, unsigned width, unsigned height, size_t pitch) {
  ++pictures;
  if (data == nullptr || bench) return;
  if (pitch != width * 4) Die("a picture's pitch is not its width");
  pictureWidth = width;
  pictureHeight = height;
  const auto* pixels = static_cast<const uint32_t*>(data);
  picture.assign(pixels, pixels + size_t{width} * height);
}

size_t Audio(const int16_t* data, size_t frames) {
  for (size_t i = 0; i < frames * 2 && !bench; ++i) {
    if (data[i] != 0) Die("the core played a sound");
  }
  samples += frames;
  return frames;
}

void Poll() {
  ++polls;
}

const std::map<std::string, unsigned> kPad = {
    {"b", RETRO_DEVICE_ID_JOYPAD_B},         {"a", RETRO_DEVICE_ID_JOYPAD_A},
    {"y", RETRO_DEVICE_ID_JOYPAD_Y},         {"x", RETRO_DEVICE_ID_JOYPAD_X},
    {"start", RETRO_DEVICE_ID_JOYPAD_START}, {"select", RETRO_DEVICE_ID_JOYPAD_SELECT},
    {"left", RETRO_DEVICE_ID_JOYPAD_LEFT},   {"right", RETRO_DEVICE_ID_JOYPAD_RIGHT},
    {"up", RETRO_DEVICE_ID_JOYPAD_UP},       {"down", RETRO_DEVICE_ID_JOYPAD_DOWN},
};

// Every answer of the input state in the order asked: the body of a RetroArch input movie.
std::string movie;

int16_t Answer(unsigned port, unsigned device, unsigned index, unsigned id);

int16_t State(unsigned port, unsigned device, unsigned index, unsigned id) {
  const int16_t value = Answer(port, device, index, id);
  if (bench) return value;  // a benchmark writes no movie
  const auto bits = static_cast<uint16_t>(value);
  movie += static_cast<char>(bits & 0xFF);
  movie += static_cast<char>(bits >> 8);
  return value;
}

int16_t Answer(unsigned port, unsigned device, unsigned index, unsigned id) {
  if (port != 0) return 0;
  switch (device) {
    case RETRO_DEVICE_MOUSE:
      if (id == RETRO_DEVICE_ID_MOUSE_X) return mouseDx;
      if (id == RETRO_DEVICE_ID_MOUSE_Y) return mouseDy;
      if (id == RETRO_DEVICE_ID_MOUSE_LEFT) return mouseLeft;
      if (id == RETRO_DEVICE_ID_MOUSE_RIGHT) return mouseRight;
      return 0;
    case RETRO_DEVICE_POINTER:
      if (index != 0) return 0;
      if (id == RETRO_DEVICE_ID_POINTER_X) return touching ? Scaled(touchX, 320) : 0;
      if (id == RETRO_DEVICE_ID_POINTER_Y) return touching ? Scaled(touchY, 200) : 0;
      if (id == RETRO_DEVICE_ID_POINTER_PRESSED) return touching;
      return 0;
    case RETRO_DEVICE_LIGHTGUN:
      if (id == RETRO_DEVICE_ID_LIGHTGUN_SCREEN_X) return aiming ? Scaled(aimX, 320) : 0;
      if (id == RETRO_DEVICE_ID_LIGHTGUN_SCREEN_Y) return aiming ? Scaled(aimY, 200) : 0;
      if (id == RETRO_DEVICE_ID_LIGHTGUN_IS_OFFSCREEN) return !aiming;
      return gunHeld.count(id) != 0;
    case RETRO_DEVICE_JOYPAD:
      if (id == RETRO_DEVICE_ID_JOYPAD_MASK && bitmasks) {
        unsigned mask = 0;
        for (const unsigned held : padHeld) mask |= 1u << held;
        return static_cast<int16_t>(mask);
      }
      return padHeld.count(id) != 0;
    case RETRO_DEVICE_ANALOG:
      if (index != RETRO_DEVICE_INDEX_ANALOG_LEFT) return 0;
      return id == RETRO_DEVICE_ID_ANALOG_X ? stickX : stickY;
    default:
      return 0;
  }
}

// A key as the runner names it, as the frontend's keyboard sends it.
void SendKey(const std::string& name) {
  static const std::map<std::string, unsigned> kNamed = {
      {"esc", RETROK_ESCAPE},    {"enter", RETROK_RETURN},
      {"space", RETROK_SPACE},   {"backspace", RETROK_BACKSPACE},
      {"tab", RETROK_TAB},       {"up", RETROK_UP},
      {"down", RETROK_DOWN},     {"left", RETROK_LEFT},
      {"right", RETROK_RIGHT},   {"home", RETROK_HOME},
      {"end", RETROK_END},       {"pgup", RETROK_PAGEUP},
      {"pgdn", RETROK_PAGEDOWN}, {"ins", RETROK_INSERT},
      {"del", RETROK_DELETE},    {"f1", RETROK_F1},
      {"f2", RETROK_F2},         {"f3", RETROK_F3},
      {"f4", RETROK_F4},         {"f5", RETROK_F5},
      {"f6", RETROK_F6},         {"f7", RETROK_F7},
      {"f8", RETROK_F8},         {"f9", RETROK_F9},
      {"f10", RETROK_F10}};
  unsigned code = 0;
  uint32_t character = 0;
  uint16_t mods = 0;
  if (const auto named = kNamed.find(name); named != kNamed.end()) {
    code = named->second;
    character = name == "space" ? ' ' : name == "enter" ? '\r' : 0;
  } else if (name.rfind("alt+", 0) == 0 && name.size() == 5) {
    code = static_cast<unsigned>(std::tolower(static_cast<unsigned char>(name[4])));
    mods = RETROKMOD_ALT;
  } else if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    code = static_cast<unsigned>(std::tolower(c));
    character = c;
    if (std::isupper(c)) mods = RETROKMOD_SHIFT;
  } else {
    Die("unknown key " + name);
  }
  keyboard(true, code, character, mods);
  keyboard(false, code, 0, mods);
}

std::vector<Command> ReadInput(const std::string& path) {
  std::ifstream in(path);
  if (!in) Die("cannot read " + path);
  std::vector<Command> commands;
  std::string line;
  while (std::getline(in, line)) {
    if (const size_t hash = line.find('#'); hash != std::string::npos && line.rfind("type", 0) != 0)
      line.erase(hash);
    std::istringstream words(line);
    Command c{};
    if (!(words >> c.frame >> c.verb)) continue;
    std::getline(words >> std::ws, c.rest);
    std::istringstream restWords(c.rest);
    for (std::string w; restWords >> w;) c.words.push_back(w);
    if (!commands.empty() && c.frame < commands.back().frame) Die("frames out of order: " + line);
    commands.push_back(c);
  }
  return commands;
}

// Applies a command to the devices, and adds the runner's command for it to script.
void Apply(const Command& c, std::string& script, bool& runnerOk) {
  const auto word = [&](size_t i) {
    if (i >= c.words.size()) Die("missing word in " + c.verb + " " + c.rest);
    return c.words[i];
  };
  if (c.verb == "key") {
    SendKey(word(0));
    script += "key " + word(0) + "\n";
  } else if (c.verb == "type") {
    for (const char ch : c.rest) SendKey(ch == ' ' ? "space" : std::string(1, ch));
    script += "type " + c.rest + "\n";
  } else if (c.verb == "touch") {
    const int x = std::stoi(word(0)), y = std::stoi(word(1));
    if (!touching || x != touchX || y != touchY) script += "move " + word(0) + " " + word(1) + "\n";
    if (!touching) script += "press left\n";
    touching = true;
    touchX = x;
    touchY = y;
  } else if (c.verb == "untouch") {
    if (touching) script += "release left\n";
    touching = false;
  } else if (c.verb == "mouse") {
    mouseDx = static_cast<int16_t>(std::stoi(word(0)));
    mouseDy = static_cast<int16_t>(std::stoi(word(1)));
    runnerOk = false;
  } else if (c.verb == "button") {
    (word(0) == "left" ? mouseLeft : mouseRight) = word(1) == "down";
    runnerOk = false;
  } else if (c.verb == "pad") {
    const auto id = kPad.find(word(0));
    if (id == kPad.end()) Die("unknown pad button " + word(0));
    if (word(1) == "down") {
      padHeld.insert(id->second);
    } else {
      padHeld.erase(id->second);
    }
    runnerOk = false;
  } else if (c.verb == "aim") {
    aiming = word(0) != "off";
    if (aiming) {
      aimX = std::stoi(word(0));
      aimY = std::stoi(word(1));
      if (aimX != aimedX || aimY != aimedY) script += "move " + word(0) + " " + word(1) + "\n";
      aimedX = aimX;
      aimedY = aimY;
    }
  } else if (c.verb == "gun") {
    // As the runner's commands: the trigger is the left button, Aux A the right one, Start ESC
    // and Select Enter.
    static const std::map<std::string, std::pair<unsigned, std::string>> kGun = {
        {"trigger", {RETRO_DEVICE_ID_LIGHTGUN_TRIGGER, "left"}},
        {"aux_a", {RETRO_DEVICE_ID_LIGHTGUN_AUX_A, "right"}},
        {"start", {RETRO_DEVICE_ID_LIGHTGUN_START, "esc"}},
        {"select", {RETRO_DEVICE_ID_LIGHTGUN_SELECT, "enter"}}};
    const auto button = kGun.find(word(0));
    if (button == kGun.end()) Die("unknown light gun button " + word(0));
    const auto [id, runner] = button->second;
    const bool down = word(1) == "down", held = gunHeld.count(id) != 0;
    if (down == held) return;
    if (id == RETRO_DEVICE_ID_LIGHTGUN_START || id == RETRO_DEVICE_ID_LIGHTGUN_SELECT) {
      if (down) script += "key " + runner + "\n";
    } else {
      script += (down ? "press " : "release ") + runner + "\n";
    }
    if (down) {
      gunHeld.insert(id);
    } else {
      gunHeld.erase(id);
    }
  } else if (c.verb == "stick") {
    stickX = static_cast<int16_t>(std::stoi(word(0)));
    stickY = static_cast<int16_t>(std::stoi(word(1)));
    runnerOk = false;
  } else {
    Die("unknown command " + c.verb);
  }
}

template <typename F>
void Bind(void* so, const char* name, F& f) {
  f = reinterpret_cast<F>(::dlsym(so, name));
  if (f == nullptr) Die(std::string("the core lacks ") + name);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Die("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Die("usage: libretro-frontend CORE FRAMES [options]");
  const std::string corePath = argv[1];
  const uint64_t frames = std::stoull(argv[2]);
  std::string inputPath, runnerPath, shotPath, sramIn, sramOut, sramHeld, moviePath;
  std::string statePath, refusedPath, hashesPath;
  uint64_t resetAt = UINT64_MAX, saveAt = UINT64_MAX, loadAt = UINT64_MAX, refuseAt = UINT64_MAX;
  uint64_t heldAt = UINT64_MAX;
  bool fresh = false;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Die("missing value of " + a);
      return argv[++i];
    };
    if (a == "--input")
      inputPath = value();
    else if (a == "--runner-script")
      runnerPath = value();
    else if (a == "--shot")
      shotPath = value();
    else if (a == "--save-dir")
      saveDir = value();
    else if (a == "--system-dir")
      systemDir = value();
    else if (a == "--sram-in")
      sramIn = value();
    else if (a == "--sram-out")
      sramOut = value();
    else if (a == "--sram-held") {
      heldAt = std::stoull(value());
      sramHeld = value();
    } else if (a == "--movie")
      moviePath = value();
    else if (a == "--reset-at")
      resetAt = std::stoull(value());
    else if (a == "--save-at") {
      saveAt = std::stoull(value());
      statePath = value();
    } else if (a == "--load-at")
      loadAt = std::stoull(value());
    else if (a == "--fresh")
      fresh = true;
    else if (a == "--refuse-at") {
      refuseAt = std::stoull(value());
      refusedPath = value();
    } else if (a == "--hashes")
      hashesPath = value();
    else if (a == "--bench")
      bench = true;
    else if (a == "--no-video")
      noVideo = true;
    else if (a == "--no-bitmasks")
      bitmasks = false;
    else if (a == "--option") {
      const std::string kv = value();
      const size_t eq = kv.find('=');
      if (eq == std::string::npos) Die("bad option " + kv);
      options[kv.substr(0, eq)] = kv.substr(eq + 1);
    } else {
      Die("unknown argument " + a);
    }
  }

  void* so = ::dlopen(corePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (so == nullptr) Die(std::string("cannot load the core: ") + ::dlerror());
  Api api{};
  Bind(so, "retro_set_environment", api.set_environment);
  Bind(so, "retro_set_video_refresh", api.set_video_refresh);
  Bind(so, "retro_set_audio_sample", api.set_audio_sample);
  Bind(so, "retro_set_audio_sample_batch", api.set_audio_sample_batch);
  Bind(so, "retro_set_input_poll", api.set_input_poll);
  Bind(so, "retro_set_input_state", api.set_input_state);
  Bind(so, "retro_init", api.init);
  Bind(so, "retro_deinit", api.deinit);
  Bind(so, "retro_api_version", api.api_version);
  Bind(so, "retro_get_system_info", api.get_system_info);
  Bind(so, "retro_get_system_av_info", api.get_system_av_info);
  Bind(so, "retro_reset", api.reset);
  Bind(so, "retro_run", api.run);
  Bind(so, "retro_serialize_size", api.serialize_size);
  Bind(so, "retro_serialize", api.serialize);
  Bind(so, "retro_unserialize", api.unserialize);
  Bind(so, "retro_load_game", api.load_game);
  Bind(so, "retro_unload_game", api.unload_game);
  Bind(so, "retro_get_memory_data", api.get_memory_data);
  Bind(so, "retro_get_memory_size", api.get_memory_size);
  if (api.api_version() != RETRO_API_VERSION) Die("the core's API version differs");

  api.set_environment(Environment);
  api.set_video_refresh(Video);
  api.set_audio_sample([](int16_t, int16_t) { Die("the core played single samples"); });
  api.set_audio_sample_batch(Audio);
  api.set_input_poll(Poll);
  api.set_input_state(State);
  api.init();
  retro_system_info info{};
  api.get_system_info(&info);
  if (!api.load_game(nullptr)) Die("the core refused to start without content");
  retro_system_av_info av{};
  api.get_system_av_info(&av);
  if (av.timing.fps < 69.99 || av.timing.fps > 70.0) Die("the core's frame rate is not 70 Hz");

  auto* sram = static_cast<uint8_t*>(api.get_memory_data(RETRO_MEMORY_SAVE_RAM));
  const size_t sramSize = api.get_memory_size(RETRO_MEMORY_SAVE_RAM);
  if (sram == nullptr || sramSize == 0) Die("the core has no save memory");
  if (!sramIn.empty()) {
    const std::vector<uint8_t> bytes = ReadBytes(sramIn);
    std::memcpy(sram, bytes.data(), std::min(bytes.size(), sramSize));
  }

  const std::vector<Command> commands =
      inputPath.empty() ? std::vector<Command>{} : ReadInput(inputPath);
  if (loadAt != UINT64_MAX && (saveAt > loadAt || !runnerPath.empty()))
    Die("a state is loaded after it was saved, and with no runner script");
  std::string script;
  bool runnerOk = true;
  uint64_t scriptMs = 0;
  size_t next = 0;
  // The devices as they were when the state was saved, and where the input file was.
  struct Devices {
    int16_t stickX, stickY;
    bool mouseLeft, mouseRight, touching, aiming;
    int touchX, touchY, aimX, aimY, aimedX, aimedY;
    std::set<unsigned> gunHeld, padHeld;
    size_t next;
  } saved{};
  std::ofstream hashes;
  if (!hashesPath.empty()) hashes.open(hashesPath, std::ios::trunc);
  bool loaded = false;
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t frame = 0; frame < frames; ++frame) {
    if (frame == resetAt) api.reset();
    if (frame == saveAt) {
      const size_t size = api.serialize_size();
      if (size == 0) Die("the core has no save states");
      std::vector<uint8_t> state(size);
      if (!api.serialize(state.data(), state.size())) Die("the core did not save its state");
      std::ofstream out(statePath, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(state.data()),
                static_cast<std::streamsize>(state.size()));
      if (!out) Die("cannot write " + statePath);
      saved = {stickX, stickY, mouseLeft, mouseRight, touching, aiming,  touchX, touchY,
               aimX,   aimY,   aimedX,    aimedY,     gunHeld,  padHeld, next};
    }
    if (frame == refuseAt) {
      const std::vector<uint8_t> state = ReadBytes(refusedPath);
      if (api.unserialize(state.data(), state.size())) Die("the core loaded " + refusedPath);
    }
    if (frame == loadAt && !loaded) {
      loaded = true;
      if (fresh) {
        // As a frontend starting the core again: its save file goes into the save memory,
        // then the state is loaded.
        std::vector<uint8_t> kept(sram, sram + sramSize);
        api.unload_game();
        if (!api.load_game(nullptr)) Die("the core refused to start again");
        sram = static_cast<uint8_t*>(api.get_memory_data(RETRO_MEMORY_SAVE_RAM));
        std::memcpy(sram, kept.data(), sramSize);
      }
      const std::vector<uint8_t> state = ReadBytes(statePath);
      const auto loading = std::chrono::steady_clock::now();
      if (!api.unserialize(state.data(), state.size())) Die("the core refused its own state");
      std::cout << "state of " << state.size() << " bytes loaded in "
                << std::chrono::duration<double>(std::chrono::steady_clock::now() - loading).count()
                << " seconds\n";
      frame = saveAt;
      stickX = saved.stickX;
      stickY = saved.stickY;
      mouseLeft = saved.mouseLeft;
      mouseRight = saved.mouseRight;
      touching = saved.touching;
      aiming = saved.aiming;
      touchX = saved.touchX;
      touchY = saved.touchY;
      aimX = saved.aimX;
      aimY = saved.aimY;
      aimedX = saved.aimedX;
      aimedY = saved.aimedY;
      gunHeld = saved.gunHeld;
      padHeld = saved.padHeld;
      next = saved.next;
    }
    if (frame == heldAt) {
      // What the memory given at the start holds now, as a frontend's autosave reads it
      // without asking for it again.
      std::ofstream out(sramHeld, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(sram), static_cast<std::streamsize>(sramSize));
      if (!out) Die("cannot write " + sramHeld);
    }
    mouseDx = mouseDy = 0;
    std::string commandsNow;
    for (; next < commands.size() && commands[next].frame == frame; ++next) {
      Apply(commands[next], commandsNow, runnerOk);
    }
    if (!commandsNow.empty()) {
      // The core delivers a frame's input on the frame's first whole millisecond.
      const uint64_t at = (frame * 14286 + 999) / 1000;
      if (at > scriptMs) script += "wait " + std::to_string(at - scriptMs) + "\n";
      scriptMs = at;
      script += commandsNow;
    }
    polls = pictures = 0;
    api.run();
    if (polls != 1) Die("frame " + std::to_string(frame) + ": " + std::to_string(polls) + " polls");
    if (pictures != 1)
      Die("frame " + std::to_string(frame) + ": " + std::to_string(pictures) + " pictures");
    if (hashes.is_open()) {
      // FNV-1a of the picture the frontend shows, the last one again for a dupe.
      uint64_t hash = 14695981039346656037ull;
      for (const uint32_t p : picture) hash = (hash ^ p) * 1099511628211ull;
      hashes << frame << ' ' << pictureWidth << 'x' << pictureHeight << ' ' << std::hex << hash
             << std::dec << '\n';
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (bench) std::cout << "frames " << frames << " seconds " << seconds << '\n';

  // The samples add up to the machine time played, at the rate the core gave.
  const auto expected =
      static_cast<uint64_t>(static_cast<double>(frames) * 14286 * av.timing.sample_rate / 1e6);
  if (resetAt == UINT64_MAX && loadAt == UINT64_MAX &&
      (samples + 1 < expected || samples > expected))
    Die("samples " + std::to_string(samples) + ", not " + std::to_string(expected));

  if (!runnerPath.empty()) {
    if (!runnerOk) Die("the input has devices the runner has no command for");
    if (frames * 14286 % 1000 != 0)
      Die("the frames end between two milliseconds (make them 500 k)");
    const uint64_t endMs = frames * 14286 / 1000;
    if (endMs > scriptMs) script += "wait " + std::to_string(endMs - scriptMs) + "\n";
    std::ofstream out(runnerPath);
    out << script;
    if (!out) Die("cannot write " + runnerPath);
  }
  if (!shotPath.empty()) {
    // A binary PPM: the frontend needs nothing but the core's header, so a benchmark can build
    // it as it likes.
    std::ofstream out(shotPath, std::ios::binary | std::ios::trunc);
    out << "P6\n" << pictureWidth << ' ' << pictureHeight << "\n255\n";
    for (const uint32_t p : picture) {
      const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                           static_cast<char>(p)};
      out.write(rgb, 3);
    }
    if (!out) Die("cannot write " + shotPath);
  }
  if (!moviePath.empty()) {
    // The header: the magic in big-endian order, then serializer, content CRC and state size
    // (none: the core has no save states) in little-endian.
    std::ofstream out(moviePath, std::ios::binary | std::ios::trunc);
    out.write("BSV1", 4);
    out.write(std::string(12, '\0').data(), 12);
    out.write(movie.data(), static_cast<std::streamsize>(movie.size()));
    if (!out) Die("cannot write " + moviePath);
  }
  if (!sramOut.empty()) {
    // Asked for again, as a frontend does each time it saves it.
    sram = static_cast<uint8_t*>(api.get_memory_data(RETRO_MEMORY_SAVE_RAM));
    std::ofstream out(sramOut, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sram), static_cast<std::streamsize>(sramSize));
    if (!out) Die("cannot write " + sramOut);
  }
  api.unload_game();
  api.deinit();
  if (shutdownAsked) std::cout << "shutdown asked\n";
  // The core stays loaded to the end: what its globals hold is no leak.
  return 0;
}
