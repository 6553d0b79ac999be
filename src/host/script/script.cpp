/*
 * Turns script text into Command values, one line at a time, from memory, from a file or from a
 * list parsed beforehand. ScriptReader keeps a stack of open sources: it reads from the top one,
 * pushes another at an `include` and pops it at its end, so that the including file goes on after
 * that line. Any other line that is neither blank nor a comment goes to a LineParser, which fills
 * the Command or leaves a message. The parser works on views into the line, so the line's
 * characters must stay in place until it is done. The first error ends a reader for good;
 * ParseScript and CheckScript are loops over it.
 */
#include "host/script/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

#include "host/shared/cp437.h"
#include "host/shared/scancodes.h"

namespace host {
namespace {

// One minute, for a condition without `within`. ParseCondition stores it for `expect` as well,
// where `within` is refused.
constexpr uint32_t kDefaultWithinMs = 60000;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A carriage return is dropped at the end only, mixed with blanks in any order, so lines ended by
// CR LF parse like those ended by LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The words of s up to a word that starts a trailing comment.
std::vector<std::string_view> Words(std::string_view s) {
  // The words are views into s and hold only as long as its characters do. A `#` inside a word is
  // kept: `a#b` is one word.
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < s.size()) {
    while (at < s.size() && IsBlank(s[at])) ++at;
    if (at == s.size()) break;
    size_t end = at;
    while (end < s.size() && !IsBlank(s[end])) ++end;
    const std::string_view word = s.substr(at, end - at);
    if (word.front() == '#') break;
    words.push_back(word);
    at = end;
  }
  return words;
}

// The whole word must be a number that fits both T and the range: `12x` fails, and so does `300`
// for a uint8_t. On failure value keeps what it had.
template <typename T>
bool Number(std::string_view word, T& value, T low = std::numeric_limits<T>::min(),
            T high = std::numeric_limits<T>::max()) {
  T parsed{};
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), parsed);
  if (ec != std::errc{} || end != word.data() + word.size() || parsed < low || parsed > high) {
    return false;
  }
  value = parsed;
  return true;
}

// UTF-8 text as CP437; false when a character has no CP437 form.
bool ToCp437(std::string_view utf8, std::string& cp437) {
  // The conversion is checked by turning the result back: a character lost or replaced on the way
  // makes the two texts differ. cp437 is overwritten even when the answer is false.
  cp437 = Utf8ToCp437(utf8);
  return Cp437ToUtf8(cp437) == utf8;
}

pc::Keystroke KeystrokeOf(char c) {
  if (c == '\t') return NamedKeystrokeOf(kScanTab);
  return {static_cast<uint8_t>(c), ScanCodeOfCharacter(c)};
}

// Made for one line and used once. It writes straight into the caller's Command, so after a failed
// Parse some of the fields may already be set.
class LineParser {
 public:
  LineParser(std::string_view line, Command& command) : command_(command) {
    const std::string_view body = Trim(line);
    size_t end = 0;
    while (end < body.size() && !IsBlank(body[end])) ++end;
    name_ = body.substr(0, end);
    // The rest keeps its leading blanks after the first: `type` types them.
    rest_ = end < body.size() ? body.substr(end + 1) : std::string_view{};
    // The command's name is not among the words, so Arity counts arguments alone.
    words_ = Words(rest_);
  }

  bool Parse(std::string& error) {
    const bool ok = ParseCommand();
    // A parsing method may return false without calling Fail; the general message then stands in
    // for the missing one.
    if (!ok) error = error_.empty() ? "bad arguments for `" + std::string(name_) + "`" : error_;
    return ok;
  }

 private:
  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  bool Arity(size_t n) const { return words_.size() == n; }

  bool Button(CommandKind kind) {
    command_.kind = kind;
    if (!Arity(1)) return false;
    if (words_[0] == "left") {
      command_.button = pc::kLeftButton;
    } else if (words_[0] == "right") {
      command_.button = pc::kRightButton;
    } else {
      return Fail("no such button: " + std::string(words_[0]));
    }
    return true;
  }

  // A pointer position is 16 bits wide in the driver; anything wider is no position at all.
  bool Point(CommandKind kind) {
    command_.kind = kind;
    if (!Arity(2)) return false;
    constexpr int kLow = std::numeric_limits<int16_t>::min(),
                  kHigh = std::numeric_limits<int16_t>::max();
    if (!Number(words_[0], command_.x, kLow, kHigh) ||
        !Number(words_[1], command_.y, kLow, kHigh)) {
      return Fail("coordinates are numbers from " + std::to_string(kLow) + " to " +
                  std::to_string(kHigh));
    }
    return true;
  }

  bool Dump() {
    if (!Arity(2)) return false;
    if (words_[0] == "vram") {
      command_.kind = CommandKind::DumpVram;
    } else if (words_[0] == "dac") {
      command_.kind = CommandKind::DumpDac;
    } else if (words_[0] == "text") {
      command_.kind = CommandKind::DumpText;
    } else {
      return Fail("cannot dump " + std::string(words_[0]));
    }
    command_.argument = words_[1];
    return true;
  }

  // Reads a condition in three steps: a quoted literal is taken out first, then a trailing `within
  // MS`, and what is left must match one condition exactly. For `text "a b" within 500` the words
  // become text, within, 500, and after the second step just text.
  bool ParseCondition(bool withinAllowed) {
    Condition& c = command_.condition;
    std::vector<std::string_view> words = words_;
    if (!words.empty() && words[0] == "text") {
      // The literal is cut from rest_, not from the words, because it may hold blanks and `#`. It
      // runs from the first quote to the last, so quotes inside it need no escape.
      const size_t open = rest_.find('"'), close = rest_.rfind('"');
      if (open == std::string_view::npos || close == open) return Fail("text needs a \"literal\"");
      // Nothing but the word itself may stand before the opening quote: `text x "a"` is refused.
      if (Trim(rest_.substr(0, open)) != "text") return Fail("text needs a \"literal\"");
      const std::string_view literal = rest_.substr(open + 1, close - open - 1);
      if (literal.empty()) return Fail("an empty literal is always found");
      if (!ToCp437(literal, c.text))
        return Fail("the literal has a character without a CP437 form");
      c.kind = ConditionKind::Text;
      // The literal is replaced by the single word `text`, so that the steps below treat this
      // condition like the others.
      words = Words(rest_.substr(close + 1));
      words.insert(words.begin(), "text");
    }
    command_.ms = kDefaultWithinMs;
    // Only the last two words can be the time. They are removed here so that the counts tested
    // below are those of the condition alone.
    if (words.size() >= 2 && words[words.size() - 2] == "within") {
      if (!withinAllowed) return Fail("`within` belongs to `until`");
      if (!Number(words.back(), command_.ms)) return Fail("bad time: " + std::string(words.back()));
      words.resize(words.size() - 2);
    }
    if (words.empty()) return Fail("a condition is missing");
    const std::string_view what = words[0];
    const size_t n = words.size();
    // A count other than 1 means stray words after the literal.
    if (what == "text") return c.kind == ConditionKind::Text && n == 1;
    if (what == "exit") {
      c.kind = ConditionKind::Exit;
      if (n == 1) return true;
      // Any second word asks for one exit code: `exit 3` holds for code 3 only, and a word that is
      // no number makes the line bad.
      c.anyExitCode = false;
      return n == 2 && Number(words[1], c.exitCode);
    }
    if (what == "mode" && n == 2) {
      if (words[1] == "text")
        c.kind = ConditionKind::ModeText;
      else if (words[1] == "graphics")
        c.kind = ConditionKind::ModeGraphics;
      else
        return false;
      return true;
    }
    if (what == "dac" && n == 2) {
      // `black` is taken as the keyword, so a file of that very name has to be written another
      // way, such as `./black`.
      c.kind = words[1] == "black" ? ConditionKind::DacBlack : ConditionKind::DacFile;
      c.text = words[1];
      return true;
    }
    if (what == "vram" && n == 2) {
      c.kind = ConditionKind::VramFile;
      c.text = words[1];
      return true;
    }
    if (what == "pixel" && n == 4) {
      c.kind = ConditionKind::Pixel;
      // These ranges matter beyond the message: ConditionHolds indexes video memory with x and y
      // and does not test them again.
      return Number(words[1], c.x, 0, 319) && Number(words[2], c.y, 0, 199) &&
             Number(words[3], c.colour);
    }
    if (what == "pointer" && n == 2) {
      if (words[1] == "shown")
        c.kind = ConditionKind::PointerShown;
      else if (words[1] == "hidden")
        c.kind = ConditionKind::PointerHidden;
      else
        return false;
      return true;
    }
    if (what == "keys" && n == 2 && words[1] == "empty") {
      c.kind = ConditionKind::KeysEmpty;
      return true;
    }
    return Fail("unknown condition: " + std::string(Trim(rest_)));
  }

  bool ParseCommand() {
    const std::string_view n = name_;
    if (n == "key") {
      command_.kind = CommandKind::Key;
      // The key is the first word, even `#`.
      const std::string_view word = Trim(rest_).substr(0, Trim(rest_).find_first_of(" \t"));
      pc::Keystroke key{};
      // What follows the key may only be a comment. In `key # # hash` the first `#` is the key and
      // the rest yields no words.
      if (word.empty() || !Words(Trim(rest_).substr(word.size())).empty()) return false;
      if (!ParseKey(word, key)) return Fail("unknown key: " + std::string(word));
      command_.keys.push_back(key);
      return true;
    }
    if (n == "type") {
      command_.kind = CommandKind::Type;
      std::string text;
      if (rest_.empty()) return Fail("type needs a text");
      // The text comes from rest_, so a `#` in it is typed too. The constructor has trimmed the
      // line's end, which is why a text of blanks alone counts as none.
      if (!ToCp437(rest_, text)) return Fail("the text has a character without a CP437 form");
      for (const char c : text) command_.keys.push_back(KeystrokeOf(c));
      return true;
    }
    if (n == "move") return Point(CommandKind::Move);
    if (n == "click") return Point(CommandKind::Click);
    if (n == "press") return Button(CommandKind::Press);
    if (n == "release") return Button(CommandKind::Release);
    if (n == "wait") {
      command_.kind = CommandKind::Wait;
      // The target is unsigned, so a negative time is refused, as is one above 4294967295.
      return Arity(1) && Number(words_[0], command_.ms);
    }
    if (n == "until") {
      command_.kind = CommandKind::Until;
      return ParseCondition(true);
    }
    if (n == "expect") {
      command_.kind = CommandKind::Expect;
      return ParseCondition(false);
    }
    if (n == "shot") {
      command_.kind = CommandKind::Shot;
      if (!Arity(1)) return false;
      command_.argument = words_[0];
      return true;
    }
    if (n == "dump") return Dump();
    if (n == "mouse-driver") {
      command_.kind = CommandKind::MouseDriver;
      if (!Arity(1) || (words_[0] != "on" && words_[0] != "off")) return false;
      command_.on = words_[0] == "on";
      return true;
    }
    if (n == "mark") {
      command_.kind = CommandKind::Mark;
      if (!Arity(1)) return false;
      command_.argument = words_[0];
      return true;
    }
    return Fail("unknown command: " + std::string(n));
  }

  Command& command_;
  // Views into the line given to the constructor; words_ points into the same characters.
  std::string_view name_, rest_;
  std::vector<std::string_view> words_;
  std::string error_;
};

}  // namespace

// Tries the forms in turn: a name, alt+LETTER, code:C:S, then a single character. A word that
// starts with `code:` never falls through to the last form. When false is returned for such a
// word, key may already hold its first number.
bool ParseKey(std::string_view word, pc::Keystroke& key) {
  uint8_t character = 0, scan = 0;
  if (NamedKey(word, character, scan)) {
    key = {character, scan};
    return true;
  }
  if (word.size() == 5 && word.substr(0, 4) == "alt+" &&
      std::isalpha(static_cast<unsigned char>(word[4])) != 0) {
    // The letter's case makes no difference: `alt+X` and `alt+x` give the same keystroke, with
    // character 0 and the letter's scan code.
    const auto letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[4])));
    key = {0, ScanCodeOfCharacter(letter)};
    return true;
  }
  if (word.substr(0, 5) == "code:") {
    const std::string_view codes = word.substr(5);
    const size_t colon = codes.find(':');
    // `code:13:28` gives character 13 and scan code 28. Each part must be a whole number from 0 to
    // 255, so a second colon makes the word bad.
    return colon != std::string_view::npos && Number(codes.substr(0, colon), key.character) &&
           Number(codes.substr(colon + 1), key.scan);
  }
  std::string character437;
  // The length is tested after the conversion, because one character may take several bytes in
  // UTF-8 but takes one in CP437.
  if (!ToCp437(word, character437) || character437.size() != 1) return false;
  const char c = character437[0];
  // Blanks and control characters have names.
  if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  key = KeystrokeOf(c);
  return true;
}

namespace {

// What tells two names of one file apart from two files: its path with every link followed, or
// the name itself where that cannot be had.
std::filesystem::path Identity(const std::filesystem::path& path) {
  std::error_code failed;
  // This form also accepts a path whose last parts do not exist, so a missing file is left for
  // Open to report.
  std::filesystem::path identity = std::filesystem::weakly_canonical(path, failed);
  return failed ? path : identity;
}

// The lines of a file, read a block at a time: memory for the longest line, never the file.
class LineFile {
 public:
  // False, with problem, when path names no regular file that can be read.
  bool Open(const std::string& path, std::string& problem) {
    // O_NONBLOCK: opening a FIFO with no writer would wait for one.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
      problem = "cannot read " + path;
      return false;
    }
    struct stat st {};
    // The test is made on the open descriptor, so it speaks of the very file that will be read. A
    // directory can be opened for reading too and is turned away here. The descriptor stays in fd_
    // for the destructor to close.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      problem = path + " is not a regular file";
      return false;
    }
    return true;
  }
  LineFile() = default;
  // The destructor closes fd_, so a copy would close the same descriptor twice.
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;
  ~LineFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The next line, without its line feed; false at the end or, with problem, when it cannot be
  // read or is longer than kLongestScriptLine.
  bool Next(std::string& line, std::string& problem) {
    line.clear();
    while (true) {
      // The unread bytes are those of buffer_ from at_ on. With `ab`, a line feed and `cd` in the
      // file, the first call returns `ab` and sets at_ to 3; the next finds no line feed, reads on
      // to the end and returns `cd`.
      const size_t feed = buffer_.find('\n', at_);
      if (feed != std::string::npos || ended_) {
        const size_t end = feed == std::string::npos ? buffer_.size() : feed;
        // Nothing is left after the last line feed, so a file that ends in one yields no extra
        // empty line. An empty line in the middle has its line feed and is returned.
        if (end == at_ && feed == std::string::npos) return false;
        line.assign(buffer_, at_, end - at_);
        at_ = feed == std::string::npos ? buffer_.size() : feed + 1;
        return true;
      }
      // Tested before each read, so the unread bytes never exceed the limit by more than one
      // block.
      if (buffer_.size() - at_ > kLongestScriptLine) {
        problem = "a line longer than " + std::to_string(kLongestScriptLine) + " bytes";
        return false;
      }
      // The lines already returned are dropped only when more bytes are needed: one move for a
      // block, not one for each line.
      buffer_.erase(0, at_);
      at_ = 0;
      char block[1 << 16];
      const ssize_t got = ::read(fd_, block, sizeof block);
      if (got < 0) {
        problem = "cannot read the script";
        return false;
      }
      // The loop goes round once more after the end, to hand out a last line that has no line
      // feed.
      if (got == 0) ended_ = true;
      buffer_.append(block, static_cast<size_t>(got));
    }
  }

 private:
  int fd_ = -1;
  std::string buffer_;
  size_t at_ = 0;
  bool ended_ = false;
};

}  // namespace

// One open script or included file. Each keeps its own position and line number, which is how
// reading resumes after an `include`.
struct ScriptReader::Source {
  std::string file;  // in reports: empty for the script itself
  std::filesystem::path path;
  // Compared to find include loops. It is empty for a text given without a path, and such a source
  // matches no file.
  std::filesystem::path identity;
  bool inMemory = false;
  // Shrinks from the front as lines are taken. The characters belong to the caller and must
  // outlive the reader.
  std::string_view text;  // the script held in memory, when it is
  LineFile lines;         // else read from its file
  int number = 0;
};

ScriptReader::ScriptReader(std::string_view text, const std::filesystem::path& script) {
  auto& top = sources_.emplace_back(std::make_unique<Source>());
  top->path = script;
  top->text = text;
  top->inMemory = true;
  if (!script.empty()) top->identity = Identity(script);
}

ScriptReader::ScriptReader(const std::filesystem::path& script) {
  auto& top = sources_.emplace_back(std::make_unique<Source>());
  top->path = script;
  top->identity = Identity(script);
  // A constructor has no result to return, so the failure waits in problem_ and the first call of
  // Next reports it.
  if (!top->lines.Open(script.string(), problem_)) sources_.clear();
}

// sources_ stays empty, which is what makes Next hand out given_.
ScriptReader::ScriptReader(std::vector<Command> commands) : given_(std::move(commands)) {}

// Defined here because destroying the sources needs the full Source, which the header only
// declares.
ScriptReader::~ScriptReader() = default;

bool ScriptReader::Next(Command& command, ScriptError& error) {
  error = {};
  if (!problem_.empty()) {
    error = {{}, 0, problem_};
    problem_.clear();
    failed_ = true;
    return false;
  }
  if (failed_) return false;
  if (sources_.empty()) {
    if (nextGiven_ >= given_.size()) return false;
    command = std::move(given_[nextGiven_++]);
    return true;
  }
  // held lives outside the loop because line and body are views into it until the command is
  // parsed.
  std::string held, problem;
  while (!sources_.empty()) {
    Source& source = *sources_.back();
    std::string_view line;
    if (source.inMemory) {
      if (source.text.empty()) {
        // source refers to the element destroyed here, so the loop must start again at once.
        sources_.pop_back();
        continue;
      }
      const size_t end = source.text.find('\n');
      line = source.text.substr(0, end);
      source.text =
          end == std::string_view::npos ? std::string_view{} : source.text.substr(end + 1);
    } else if (source.lines.Next(held, problem)) {
      line = held;
    } else if (!problem.empty()) {
      // The line that failed was never counted, hence the 1 added.
      error = {source.file, source.number + 1, problem};
      failed_ = true;
      return false;
    } else {
      sources_.pop_back();
      continue;
    }
    // Blank lines and comments count too, so the number is the one an editor shows.
    const int number = ++source.number;
    const std::string_view body = Trim(line);
    if (body.empty() || body.front() == '#') continue;
    // front() needs at least one word: body is not empty and does not start with `#`, so there is
    // one.
    if (const std::vector<std::string_view> words = Words(body); words.front() == "include") {
      const auto bad = [&](std::string message) {
        error = {source.file, number, std::move(message)};
        failed_ = true;
        return false;
      };
      if (words.size() != 2) return bad("include needs one file");
      // An absolute file name replaces the folder when the two are joined.
      const std::filesystem::path path =
          (source.path.parent_path() / std::string(words[1])).lexically_normal();
      const std::filesystem::path identity = Identity(path);
      // Only files still open are compared, so a script may include the same file twice in a row;
      // a file that includes itself, directly or through another, is refused.
      for (const auto& open : sources_) {
        if (!open->identity.empty() && open->identity == identity) {
          return bad("include loop: " + path.string() + " is already being included");
        }
      }
      auto included = std::make_unique<Source>();
      included->file = path.string();
      included->path = path;
      included->identity = identity;
      if (!included->lines.Open(path.string(), problem)) return bad("include: " + problem);
      sources_.push_back(std::move(included));
      continue;
    }
    // Starts from a clean Command: the parser appends to keys and sets just the fields its command
    // needs, so the caller's last one must not show through.
    command = Command{};
    command.file = source.file;
    command.line = number;
    command.source = body;
    std::string message;
    if (!LineParser(line, command).Parse(message)) {
      error = {source.file, number, message};
      failed_ = true;
      return false;
    }
    return true;
  }
  return false;
}

bool ParseScript(std::string_view text, std::vector<Command>& commands, ScriptError& error,
                 const std::filesystem::path& script) {
  commands.clear();
  ScriptReader reader(text, script);
  Command command;
  while (reader.Next(command, error)) commands.push_back(std::move(command));
  // Next clears error on entry, so an empty message means that the end was reached. After a bad
  // line, commands keeps those parsed before it.
  return error.message.empty();
}

// The files named by `include` are opened here, but those named by `dac` and `vram` conditions are
// not: the parser stores their names, and ConditionHolds reads them during the run.
bool CheckScript(const std::filesystem::path& script, ScriptError& error) {
  ScriptReader reader(script);
  Command command;
  while (reader.Next(command, error)) {
  }
  return error.message.empty();
}

}  // namespace host
