// The script language of the headless runner: one command a line. A line whose first word starts
// with `#` is a comment, and so is the rest of a line from such a word after a command's
// arguments; `type` types the rest of its line (blanks inside it too, trailing blanks dropped);
// `include FILE` stands for the commands of FILE, a path relative to the including script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/pc.h"

namespace host {

enum class ConditionKind {
  Exit,
  ModeText,
  ModeGraphics,
  Text,
  DacBlack,
  DacFile,
  VramFile,
  Pixel,
  PointerShown,
  PointerHidden,
  KeysEmpty,
};

struct Condition {
  ConditionKind kind = ConditionKind::Exit;
  bool anyExitCode = true;  // Exit: any code, or exitCode only
  int exitCode = 0;
  std::string text;  // Text: the literal in CP437; DacFile, VramFile: the file
  int x = 0, y = 0;  // Pixel
  uint8_t colour = 0;
  // DacFile, VramFile: the file's bytes, read at the condition's first check and kept.
  bool fileRead = false;
  std::vector<uint8_t> file;
};

enum class CommandKind {
  Key,
  Type,
  Move,
  Press,
  Release,
  Click,
  Wait,
  Until,
  Expect,
  Shot,
  DumpVram,
  DumpDac,
  DumpText,
  MouseDriver,
  Mark,
};

struct Command {
  CommandKind kind = CommandKind::Mark;
  std::string file;                 // the included file the command comes from; empty: the script
  int line = 0;                     // in that file, from 1
  std::string source;               // the line as written, for failure reports
  std::vector<pc::Keystroke> keys;  // Key, Type
  int x = 0, y = 0;                 // Move, Click: screen pixel
  uint16_t button = 0;              // Press, Release: 1 left, 2 right
  uint32_t ms = 0;                  // Wait; Until: the time allowed
  Condition condition;              // Until, Expect
  std::string argument;             // Shot, Dump*: the file; Mark: the label
  bool on = false;                  // MouseDriver
};

struct ScriptError {
  std::string file;  // the included file the bad line is in; empty: the script
  int line = 0;
  std::string message;
};

// Far beyond any script written or generated for the game, and small enough to hold: the
// largest script or included file read.
constexpr size_t kLargestScript = 16 << 20;

// Called by the runner before it starts the program: the whole script, so that a bad line stops
// the run before anything happens. An included file is found relative to the folder of script,
// the file text was read from (the current folder when empty), and read whole; one that cannot
// be read, or that is already being included (a loop), is a bad line. False with the first bad
// line in error.
bool ParseScript(std::string_view text, std::vector<Command>& commands, ScriptError& error,
                 const std::filesystem::path& script = {});

// The keystroke of a `key` word: a printable character, a named key, alt+LETTER or code:C:S.
// False for anything else. Called by ParseScript.
bool ParseKey(std::string_view word, pc::Keystroke& key);

}  // namespace host
