// trompelino_libretro: the game as a libretro core. The frontend starts it without content; each
// retro_run advances machine time by exactly one refresh, with the input read once for it, and
// hands back the picture and the refresh's silence. The high scores are the core's save memory.
// A save state is the game replayed: the high scores it began on and every frame's input since.
#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/libretro/libretro_input.h"
#include "host/libretro/libretro_lockstep.h"
#include "host/libretro/libretro_records.h"
#include "host/libretro/libretro_states.h"
#include "host/libretro/libretro_video.h"
#include "host/session/session.h"
#include "host/session/session_data.h"
#include "host/session/session_outcome.h"
#include "host/session/session_recorder.h"
#include "host/shared/cp437.h"
#include "host/shared/launch.h"
#include "host/shared/picture.h"
#include "libretro.h"
#include "main/program.h"
#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;

// The refresh's samples at this rate: frame n ends at sample n * 14286 * 44100 / 1000000, so
// the counts (630, and 631 once in 79 frames) add up exactly to the machine time played.
constexpr uint64_t kSampleRate = 44100;
constexpr size_t kMostSamples = 631;

retro_environment_t environment = nullptr;
retro_video_refresh_t showFrame = nullptr;
retro_audio_sample_batch_t playSamples = nullptr;
retro_input_poll_t pollInput = nullptr;
retro_input_state_t inputState = nullptr;
retro_log_printf_t logPrintf = nullptr;

void Log(retro_log_level level, const char* format, const std::string& text) {
  if (logPrintf != nullptr) {
    logPrintf(level, format, text.c_str());
  } else {
    std::fprintf(stderr, format, text.c_str());
  }
}

struct Core {
  bool loaded = false;
  std::vector<std::string> folders;  // the first, the folder written, is `work`
  std::string work;
  bool workIsTemporary = false;
  bool keepSession = false;  // the work folder is the frontend's: last-session.rec lives there
  host::SaveMemory save;
  host::CoreInput input;
  host::FrameInput frame;
  host::InputSettings settings;
  bool showPointer = true;
  host::CoreVideo video;
  int shownWidth = 0, shownHeight = 0;
  bool canDupe = false;
  std::unique_ptr<host::Lockstep> lockstep;
  std::unique_ptr<host::SessionRecorder> recorder;
  std::optional<host::OutcomeTally> tally;  // what the recorded run comes to
  std::ofstream trace;
  bool started = false;
  bool shutdownAsked = false;
  uint64_t frames = 0;
  uint64_t filesCommitted = 0;  // the program's file writes the save memory has seen
  // What a save state holds: the high scores the program started on, every frame's input since,
  // and the name of the program and data it plays.
  std::array<uint8_t, host::kRecordsBytes> startRecords{};
  host::InputLog log;
  std::optional<host::DataName> data;  // named at the first state saved or loaded
};

Core core;

// The speeds a speed option offers, each with its value in quarters; 1 is the default.
constexpr std::pair<const char*, int> kSpeeds[] = {{"0.25", 1}, {"0.5", 2}, {"0.75", 3}, {"1", 4},
                                                   {"1.5", 6},  {"2", 8},   {"3", 12},   {"4", 16}};

constexpr retro_core_option_definition SpeedOption(const char* key, const char* desc,
                                                   const char* info) {
  retro_core_option_definition option{key, desc, info, {}, "1"};
  for (size_t i = 0; i < std::size(kSpeeds); ++i) option.values[i] = {kSpeeds[i].first, nullptr};
  return option;
}

constexpr retro_core_option_definition kOptions[] = {
    {"trompelino_pointer_input",
     "Pointer input",
     "How the frontend's pointing device moves the game's pointer: by its motion, as a mouse on "
     "the PC did; to the place a touch screen is touched (a touch is the left button); or to "
     "where a light gun aims (the trigger is the left button, its first extra button the right "
     "one, Start is ESC and Select is Enter).",
     {{"mouse", "Mouse (by its motion)"},
      {"pointer", "Touch screen"},
      {"lightgun", "Light gun"},
      {nullptr, nullptr}},
     "mouse"},
    SpeedOption("trompelino_mouse_speed", "Mouse speed",
                "How far the pointer moves for the mouse's motion: at 1 a pixel of the frontend's "
                "mouse is a pixel of the game's screen, as the PC's mouse driver moved it."),
    {"trompelino_pad_mode",
     "Gamepad moves the pointer",
     "The left stick and the d-pad either drive the pointer at a speed or put it at a place "
     "across the screen.",
     {{"velocity", "At a speed"}, {"position", "To a place"}, {nullptr, nullptr}},
     "velocity"},
    SpeedOption("trompelino_pad_speed", "Gamepad pointer speed",
                "How fast the gamepad drives the pointer, when it drives it at a speed: at 1 the "
                "paddle crosses the screen in about a second with the stick held at the rim."),
    {"trompelino_show_pointer",
     "Show the pointer",
     "Draw the mouse pointer over the picture when the game shows it.",
     {{"enabled", nullptr}, {"disabled", nullptr}, {nullptr, nullptr}},
     "enabled"},
    {nullptr, nullptr, nullptr, {{nullptr, nullptr}}, nullptr},
};

// The same options for a frontend that knows only the first form.
constexpr retro_variable kVariables[] = {
    {"trompelino_pointer_input", "Pointer input; mouse|pointer|lightgun"},
    {"trompelino_mouse_speed", "Mouse speed; 1|1.5|2|3|4|0.25|0.5|0.75"},
    {"trompelino_pad_mode", "Gamepad moves the pointer; velocity|position"},
    {"trompelino_pad_speed", "Gamepad pointer speed; 1|1.5|2|3|4|0.25|0.5|0.75"},
    {"trompelino_show_pointer", "Show the pointer; enabled|disabled"},
    {nullptr, nullptr},
};

std::string Option(const char* key) {
  retro_variable variable{key, nullptr};
  if (environment == nullptr || !environment(RETRO_ENVIRONMENT_GET_VARIABLE, &variable) ||
      variable.value == nullptr) {
    return {};
  }
  return variable.value;
}

// A speed option's value in quarters, or fallback for a value it does not offer.
int SpeedQuarters(const char* key, int fallback) {
  const std::string value = Option(key);
  for (const auto& [name, quarters] : kSpeeds) {
    if (value == name) return quarters;
  }
  return fallback;
}

void ReadOptions() {
  const std::string pointer = Option("trompelino_pointer_input");
  core.settings.pointer = pointer == "pointer"    ? host::PointerInput::Absolute
                          : pointer == "lightgun" ? host::PointerInput::LightGun
                                                  : host::PointerInput::Mouse;
  core.settings.mouseQuarters = SpeedQuarters("trompelino_mouse_speed", 4);
  core.settings.pad.mode = Option("trompelino_pad_mode") == "position" ? host::PadMode::Position
                                                                       : host::PadMode::Velocity;
  core.settings.pad.speed =
      SpeedQuarters("trompelino_pad_speed", static_cast<int>(host::kPadSpeedDefault * 4)) / 4.0;
  core.showPointer = Option("trompelino_show_pointer") != "disabled";
}

// Beside the core in the build tree, the build's data folder; installed, the data folder found
// relative to the core; else the frontend's system folder's trompelino.
std::string DataFolder() {
  Dl_info self{};
  std::error_code error;
  if (::dladdr(reinterpret_cast<void*>(&retro_init), &self) != 0 && self.dli_fname != nullptr) {
    const fs::path folder = fs::absolute(self.dli_fname, error).parent_path();
    if (fs::exists(folder / "CMakeCache.txt", error)) return (folder / "data").string();
    const fs::path installed =
        fs::weakly_canonical(folder / TROMPELINO_CORE_DATA, error).lexically_normal();
    if (fs::is_directory(installed, error)) return installed.string();
  }
  const char* system = nullptr;
  if (environment(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &system) && system != nullptr) {
    const fs::path there = fs::path(system) / "trompelino";
    if (fs::is_directory(there, error)) return there.string();
  }
  return {};
}

// The folder the game writes: the frontend's save folder's trompelino, else one of the core's
// own for the time it is loaded (the save memory keeps the scores then).
bool WorkFolder() {
  const char* saves = nullptr;
  std::error_code error;
  if (environment(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY, &saves) && saves != nullptr &&
      saves[0] != '\0') {
    const fs::path there = fs::path(saves) / "trompelino";
    fs::create_directories(there, error);
    if (!error && fs::is_directory(there, error)) {
      core.work = there.string();
      core.workIsTemporary = false;
      core.keepSession = true;
      return true;
    }
  }
  std::string pattern = (fs::temp_directory_path(error) / "trompelino-core-XXXXXX").string();
  if (error || ::mkdtemp(pattern.data()) == nullptr) return false;
  core.work = pattern;
  core.workIsTemporary = true;
  core.keepSession = false;
  return true;
}

void ConsoleToLog(std::string_view bytes) {
  const std::string text = host::ConsoleText(bytes);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) Log(RETRO_LOG_INFO, "trompelino: %s\n", text.substr(start, end - start));
    start = end + 1;
  }
}

// The program starts afresh on the machine, the save memory as its records.dat.
bool StartProgram() {
  host::StartMachine({.folders = core.folders});
  core.input.Reset();
  if (!core.save.Put(core.work)) {
    Log(RETRO_LOG_ERROR, "trompelino: cannot write the high scores in %s\n", core.work);
    return false;
  }
  std::memcpy(core.startRecords.data(), core.save.Data(), host::kRecordsBytes);
  core.log.Clear();
  if (core.keepSession) {
    // The last session is a convenience: a folder it cannot be kept in does not stop the game.
    try {
      core.recorder = std::make_unique<host::SessionRecorder>(
          (fs::path(core.work) / host::kLastSessionName).string(),
          host::DescribeData(core.folders, pc::kDefaultHeapLimit, true));
    } catch (const std::exception& error) {
      Log(RETRO_LOG_WARN, "trompelino: the session is not kept: %s\n", error.what());
    }
  }
  if (core.recorder) {
    core.tally.emplace();
    core.recorder->OutcomeFrom([](bool opened) { return core.tally->Outcome(opened); });
  }
  if (const char* trace = std::getenv("TROMPELINO_TRACE"); trace != nullptr && trace[0] != '\0') {
    core.trace.open(trace, std::ios::binary | std::ios::trunc);
    if (!core.trace) Log(RETRO_LOG_WARN, "trompelino: cannot write the trace %s\n", trace);
  }
  core.lockstep =
      std::make_unique<host::Lockstep>([] { core.input.Deliver(core.frame); }, ConsoleToLog);
  core.lockstep->Begin(RunProgram, core.recorder.get(),
                       core.trace.is_open() ? &core.trace : nullptr);
  core.started = true;
  core.frames = 0;
  core.filesCommitted = pc::FilesCommitted();
  return true;
}

// The game writes only its high scores: the save memory follows each file the program committed,
// as soon as the frame it was committed in is over (a look at the file would cost a system call).
void FollowWrites() {
  if (pc::FilesCommitted() == core.filesCommitted) return;
  core.filesCommitted = pc::FilesCommitted();
  core.save.Take();
}

// The program has ended or was stopped.
void ProgramFinished() {
  const host::RunEnd& end = core.lockstep->End();
  if (end.how == host::RunEnd::How::Fault) {
    Log(RETRO_LOG_ERROR, "trompelino: fault of the program: %s\n", end.fault);
  }
  if (!end.sessionWritten)
    Log(RETRO_LOG_WARN, "trompelino: %s\n", "the session was not kept whole");
  core.recorder.reset();
  core.tally.reset();
  if (core.trace.is_open()) core.trace.close();
  FollowWrites();
}

void EndProgram() {
  if (!core.started) return;
  if (core.lockstep->Running()) {
    core.lockstep->Stop();
    ProgramFinished();
  }
  core.lockstep.reset();
  core.started = false;
  core.log.Clear();
}

// The name of the data the game plays, which a state carries: made when a state is first saved
// or loaded, since it reads every data file and most players never use a state.
const host::DataName& DataOfGame() {
  if (!core.data) {
    try {
      core.data = host::NameOfData(host::DescribeData(core.folders, pc::kDefaultHeapLimit, true));
    } catch (const std::exception& error) {
      Log(RETRO_LOG_WARN, "trompelino: the data are not named in save states: %s\n", error.what());
      core.data = host::DataName{};
    }
  }
  return *core.data;
}

host::StateHead StateHead() {
  host::StateHead head;
  head.data = DataOfGame();
  head.started = core.started;
  if (core.started) {
    head.records = core.startRecords;
    head.ended = !core.lockstep->Running();
    head.frames = core.frames;
  } else {
    std::memcpy(head.records.data(), core.save.Data(), host::kRecordsBytes);
  }
  head.shutdownAsked = core.shutdownAsked;
  head.carry = core.input.Carry();
  return head;
}

// The game in the state replaces the one played: checked whole first, then the program started
// afresh on the state's high scores and its frames played again with their input, without
// pictures. The next picture is made whole.
bool RestoreState(const void* data, size_t size) {
  host::StateView state;
  std::string why;
  if (!host::ReadState(static_cast<const uint8_t*>(data), size, DataOfGame(), state, why)) {
    Log(RETRO_LOG_WARN, "trompelino: the state is not loaded: %s\n", why);
    return false;
  }
  EndProgram();
  std::memcpy(core.save.Data(), state.head.records.data(), host::kRecordsBytes);
  core.video = {};
  core.frames = 0;
  if (state.head.started) {
    if (!StartProgram()) return false;
    host::ForEachRun(state, [](const host::FrameInput& frame, uint64_t count) {
      core.log.Add(frame, count);
      core.frame = frame;
      for (uint64_t i = 0; i < count && core.lockstep->Running(); ++i) {
        if (!core.lockstep->RunFrame()) ProgramFinished();
      }
    });
    core.frames = state.head.frames;
    if (core.lockstep->Running() == state.head.ended) {
      Log(RETRO_LOG_ERROR, "trompelino: %s\n", "the state's game did not replay as it was played");
    }
  }
  core.input.SetCarry(state.head.carry);
  core.shutdownAsked = state.head.shutdownAsked;
  FollowWrites();
  return true;
}

void Show() {
  // A frontend that discards this frame's picture (running ahead, fast-forwarding) gets none
  // made: the next one made is the same as if every one had been.
  int wanted = 3;
  if (environment(RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE, &wanted) && (wanted & 1) == 0 &&
      core.shownWidth != 0) {
    showFrame(nullptr, static_cast<unsigned>(core.shownWidth),
              static_cast<unsigned>(core.shownHeight),
              static_cast<size_t>(core.shownWidth) * sizeof(uint32_t));
    return;
  }
  const bool changed = core.video.Update(pc::Display(), core.showPointer);
  const int width = core.video.Width(), height = core.video.Height();
  if (width != core.shownWidth || height != core.shownHeight) {
    core.shownWidth = width;
    core.shownHeight = height;
    retro_game_geometry geometry{static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 unsigned{host::kTextWidth}, unsigned{host::kTextHeight},
                                 4.0f / 3.0f};
    environment(RETRO_ENVIRONMENT_SET_GEOMETRY, &geometry);
  }
  const size_t pitch = static_cast<size_t>(width) * sizeof(uint32_t);
  if (!changed && core.canDupe) {
    showFrame(nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), pitch);
  } else {
    showFrame(core.video.Pixels(), static_cast<unsigned>(width), static_cast<unsigned>(height),
              pitch);
  }
}

void PlaySilence() {
  static const int16_t silence[kMostSamples * 2] = {};
  const uint64_t step = uint64_t{pc::kRefreshUs} * kSampleRate;
  const uint64_t from = core.frames * step / 1000000, to = (core.frames + 1) * step / 1000000;
  playSamples(silence, static_cast<size_t>(to - from));
  ++core.frames;
}

void KeyboardEvent(bool down, unsigned keycode, uint32_t character, uint16_t modifiers) {
  core.input.Key(down, keycode, character, modifiers);
}

}  // namespace

extern "C" {

RETRO_API void retro_set_environment(retro_environment_t cb) {
  environment = cb;
  bool noContent = true;
  cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noContent);
  unsigned version = 0;
  if (cb(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version) && version >= 1) {
    cb(RETRO_ENVIRONMENT_SET_CORE_OPTIONS, const_cast<retro_core_option_definition*>(kOptions));
  } else {
    cb(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(kVariables));
  }
  retro_log_callback log{};
  logPrintf = cb(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) {
  showFrame = cb;
}
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) {
  playSamples = cb;
}
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) {
  pollInput = cb;
}
RETRO_API void retro_set_input_state(retro_input_state_t cb) {
  inputState = cb;
}

RETRO_API void retro_init(void) {}
RETRO_API void retro_deinit(void) {}

RETRO_API unsigned retro_api_version(void) {
  return RETRO_API_VERSION;
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  *info = {};
  info->library_name = "Trompelino";
  info->library_version = TROMPELINO_VERSION;
  info->valid_extensions = "";
  info->need_fullpath = false;
  info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  *info = {};
  info->geometry = {unsigned{pc::kScreenWidth}, unsigned{pc::kScreenHeight},
                    unsigned{host::kTextWidth}, unsigned{host::kTextHeight}, 4.0f / 3.0f};
  info->timing.fps = 1000000.0 / pc::kRefreshUs;
  info->timing.sample_rate = static_cast<double>(kSampleRate);
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API void retro_reset(void) {
  if (!core.loaded) return;
  EndProgram();
  core.shutdownAsked = false;
}

RETRO_API void retro_run(void) {
  if (!core.loaded) return;
  bool updated = false;
  if (environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated) ReadOptions();
  pollInput();
  core.frame = core.input.Read(inputState, core.settings);
  if (!core.started && !StartProgram()) {
    core.loaded = false;
    environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
    return;
  }
  core.log.Add(core.frame);
  if (core.lockstep->Running()) {
    if (!core.lockstep->RunFrame()) ProgramFinished();
  } else if (core.frame.pressed && !core.shutdownAsked) {
    // The last screen stays until a key or a button, as the window keeps it.
    core.shutdownAsked = true;
    environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
  }
  FollowWrites();
  Show();
  PlaySilence();
}

RETRO_API size_t retro_serialize_size(void) {
  return core.loaded ? host::RoomForState(core.log) : 0;
}
RETRO_API bool retro_serialize(void* data, size_t size) {
  return core.loaded && data != nullptr &&
         host::WriteState(StateHead(), core.log, static_cast<uint8_t*>(data), size);
}
RETRO_API bool retro_unserialize(const void* data, size_t size) {
  return core.loaded && RestoreState(data, size);
}
RETRO_API void retro_cheat_reset(void) {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API bool retro_load_game(const retro_game_info*) {
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    Log(RETRO_LOG_ERROR, "trompelino: %s\n", "the frontend cannot show XRGB8888 pixels");
    return false;
  }
  const std::string data = DataFolder();
  if (data.empty()) {
    Log(RETRO_LOG_ERROR, "trompelino: %s\n",
        "no data folder: neither beside the core nor in the system folder's trompelino");
    return false;
  }
  if (!WorkFolder()) {
    Log(RETRO_LOG_ERROR, "trompelino: %s\n", "no folder to keep the high scores in");
    return false;
  }
  core.folders = {core.work, data};
  core.save.Reset(core.folders);
  core.data.reset();
  // A state grows with the game, and restoring it replays the game: for saving and loading,
  // not for a frontend that restores every frame.
  uint64_t quirks = RETRO_SERIALIZATION_QUIRK_CORE_VARIABLE_SIZE;
  environment(RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS, &quirks);
  bool dupe = false;
  core.canDupe = environment(RETRO_ENVIRONMENT_GET_CAN_DUPE, &dupe) && dupe;
  static const retro_input_descriptor kDescriptors[] = {
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Pointer left"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Pointer right"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Pointer up"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Pointer down"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Left mouse button"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "Left mouse button"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Right mouse button"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Right mouse button"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "ESC"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Enter"},
      {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X,
       "Pointer X"},
      {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y,
       "Pointer Y"},
      {0, 0, 0, 0, nullptr},
  };
  environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS,
              const_cast<retro_input_descriptor*>(kDescriptors));
  retro_keyboard_callback keyboard{KeyboardEvent};
  environment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  ReadOptions();
  core.settings.padMask = environment(RETRO_ENVIRONMENT_GET_INPUT_BITMASKS, nullptr);
  core.loaded = true;
  core.shutdownAsked = false;
  core.shownWidth = core.shownHeight = 0;
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) {
  return false;
}

RETRO_API void retro_unload_game(void) {
  EndProgram();  // the save memory holds what the program wrote, to its last file
  if (core.workIsTemporary) {
    std::error_code error;
    fs::remove_all(core.work, error);
  }
  core.work.clear();
  core.folders.clear();
  core.video = {};
  core.loaded = false;
}

RETRO_API unsigned retro_get_region(void) {
  return RETRO_REGION_NTSC;
}

RETRO_API void* retro_get_memory_data(unsigned id) {
  if (id != RETRO_MEMORY_SAVE_RAM) return nullptr;
  core.save.Take();
  return core.save.Data();
}

RETRO_API size_t retro_get_memory_size(unsigned id) {
  return id == RETRO_MEMORY_SAVE_RAM ? host::kRecordsBytes : 0;
}

}  // extern "C"
