// The script language of the headless runner: one command a line. A line whose first word starts
// with `#` is a comment, and so is the rest of a line from such a word after a command's
// arguments; `type` types the rest of its line (blanks inside it too, trailing blanks dropped);
// `include FILE` stands for the commands of FILE, a path relative to the including script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"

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

// Far beyond any line written or generated for the game: the longest line of a script read.
constexpr size_t kLongestScriptLine = 1 << 20;

// A script's commands one at a time, as a run goes: a file is read a block at a time and an
// included one when its `include` comes, so that a script of any length costs the memory of its
// longest line and of the includes open. An included file is found relative to the folder of the
// file that includes it; one that cannot be read, or that is already being included (a loop), is
// a bad line.
class ScriptReader {
 public:
  // The script held in text (read from script, the current folder when empty, for includes).
  ScriptReader(std::string_view text, const std::filesystem::path& script);
  // The script file at script.
  explicit ScriptReader(const std::filesystem::path& script);
  // Commands parsed already.
  explicit ScriptReader(std::vector<Command> commands);
  ~ScriptReader();
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;
  // The next command. False at the end, and for a bad line or a file that cannot be read, with
  // the line (0: the script itself) and why in error; nothing comes after that.
  bool Next(Command& command, ScriptError& error);

 private:
  struct Source;
  std::vector<std::unique_ptr<Source>> sources_;  // the script, then the files it includes
  std::vector<Command> given_;
  size_t nextGiven_ = 0;
  std::string problem_;  // the script itself cannot be read
  bool failed_ = false;
};

// The whole script held in text, parsed at once (tests and tools). False with the first bad line.
bool ParseScript(std::string_view text, std::vector<Command>& commands, ScriptError& error,
                 const std::filesystem::path& script = {});

// Called by the runner before it starts the program: every line of the script file, includes
// too, read and checked and none kept, so that a bad line stops the run before anything
// happens. False with the first bad line in error.
bool CheckScript(const std::filesystem::path& script, ScriptError& error);

// The keystroke of a `key` word: a printable character, a named key, alt+LETTER or code:C:S.
// False for anything else. Called by ParseScript.
bool ParseKey(std::string_view word, pc::Keystroke& key);

}  // namespace host
