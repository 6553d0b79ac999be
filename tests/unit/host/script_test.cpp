/*
 * Checks how key words and script lines become keystrokes and commands, and how bad ones are
 * refused. The first tests hand text straight to the parser and need no files. The fixture writes
 * real scripts into a temporary folder, because `include` looks beside the file that names it, and
 * its tests share that folder, the commands and the error. A refused script is checked for the
 * position its error names as well as for the refusal.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/script/script.h"

namespace {

using host::CommandKind;
using host::ConditionKind;

// A keystroke is a character byte and a scan code. Keys without a character, such as `up`, `f10`
// and `alt+x`, give character 0, so the scan code alone tells them apart, while `a` and `A` share
// scan 0x1E and differ in the character. `code:C:S` gives both bytes in decimal: `code:0:72` is
// the same keystroke as `up`, 72 being 0x48.
TEST(KeyWord, Table) {
  struct Case {
    const char* word;
    uint8_t character, scan;
  };
  const Case cases[] = {
      {"a", 'a', 0x1E},       {"A", 'A', 0x1E},     {"7", '7', 0x08},       {".", '.', 0x34},
      {"#", '#', 0x04},       {"esc", 27, 0x01},    {"enter", 13, 0x1C},    {"space", 32, 0x39},
      {"backspace", 8, 0x0E}, {"up", 0, 0x48},      {"f10", 0, 0x44},       {"alt+x", 0, 0x2D},
      {"alt+Q", 0, 0x10},     {"code:0:72", 0, 72}, {"code:255:0", 255, 0}, {"ñ", 0xA4, 0},
  };
  for (const Case& c : cases) {
    pc::Keystroke key{};
    ASSERT_TRUE(host::ParseKey(c.word, key)) << c.word;
    EXPECT_EQ(key.character, c.character) << c.word;
    EXPECT_EQ(key.scan, c.scan) << c.word;
  }
  // Near misses of the accepted words: `alt+x` passes where `alt+1` and a bare `alt+` fail, and
  // `code:` needs exactly two numbers that each fit a byte, so 300 is refused.
  for (const char* bad :
       {"", "ab", "alt+1", "alt+", "code:300:1", "code:1", "code:1:2:3", "code:a:1", "f11", "€"}) {
    pc::Keystroke key{};
    EXPECT_FALSE(host::ParseKey(bad, key)) << bad;
  }
}

TEST(ParseScript, EveryCommand) {
  const char* script =
      "# the notice\n"
      "\n"
      "until text \"Versión 1.0\" within 2000\n"
      "type  Mi nombre\n"
      "key #  # a hash key\n"
      "move 400 -3\n"
      "press right\n"
      "release left\n"
      "click 10 20\n"
      "wait 3000   # the logo\n"
      "expect pixel 319 199 255\n"
      "expect exit 2\n"
      "until dac black\n"
      "until vram fondo.bin\n"
      "expect pointer hidden\n"
      "expect keys empty\n"
      "shot menu.png\n"
      "dump text screen.txt\n"
      "mouse-driver off\n"
      "mark logo\r\n";
  std::vector<host::Command> commands;
  host::ScriptError error;
  ASSERT_TRUE(host::ParseScript(script, commands, error)) << error.line << ": " << error.message;
  ASSERT_EQ(commands.size(), 18u);

  EXPECT_EQ(commands[0].kind, CommandKind::Until);
  EXPECT_EQ(commands[0].line, 3);
  EXPECT_EQ(commands[0].condition.kind, ConditionKind::Text);
  // The script is UTF-8, where ó takes two bytes; the condition holds it as the single byte 0xA2,
  // in the same one-byte code that makes ñ 0xA4.
  EXPECT_EQ(commands[0].condition.text, "Versi\xA2n 1.0");
  EXPECT_EQ(commands[0].ms, 2000u);

  // `type` types the rest of its line, blanks inside it included.
  ASSERT_EQ(commands[1].keys.size(), 10u);
  // One blank ends the word `type` and the second is already text to type, so the keys are " Mi
  // nombre": 1 + 2 + 1 + 6 = 10.
  EXPECT_EQ(commands[1].keys[0].character, ' ');
  EXPECT_EQ(commands[1].keys[0].scan, 0x39);
  EXPECT_EQ(commands[1].keys[1].character, 'M');
  EXPECT_EQ(commands[1].keys[1].scan, 0x32);

  EXPECT_EQ(commands[2].keys[0].character, '#');
  EXPECT_EQ(commands[3].x, 400);
  EXPECT_EQ(commands[3].y, -3);
  EXPECT_EQ(commands[4].button, 2);
  EXPECT_EQ(commands[5].button, 1);
  EXPECT_EQ(commands[6].kind, CommandKind::Click);
  EXPECT_EQ(commands[7].ms, 3000u);
  EXPECT_EQ(commands[8].condition.colour, 255);
  EXPECT_FALSE(commands[9].condition.anyExitCode);
  EXPECT_EQ(commands[9].condition.exitCode, 2);
  EXPECT_EQ(commands[10].condition.kind, ConditionKind::DacBlack);
  // This `until` has no `within`, so it gets the default limit of 60000 ms.
  EXPECT_EQ(commands[10].ms, 60000u);
  EXPECT_EQ(commands[11].condition.kind, ConditionKind::VramFile);
  EXPECT_EQ(commands[11].condition.text, "fondo.bin");
  EXPECT_EQ(commands[15].kind, CommandKind::DumpText);
  EXPECT_FALSE(commands[16].on);
  EXPECT_EQ(commands[17].argument, "logo");
}

TEST(ParseScript, BadLineStopsTheWholeScriptWithItsNumber) {
  const char* bad[] = {
      "wait",
      "wait -1",
      "wait 10 20",
      "jump 3",
      "press middle",
      "move 1",
      // Beyond the driver's 16 bits the doubled raw x would overflow.
      "move 32768 0",
      "click 0 -32769",
      "move 2147483647 5",
      "key",
      "key f11",
      "type",
      "type ☺",
      "until text \"\"",
      "until text \"open",
      "until text",
      "expect mode colour",
      "expect exit within 5",
      "until mode text within soon",
      "expect pixel 320 0 1",
      "expect pixel 0 0 256",
      "expect",
      "dump screen a.bin",
      "mouse-driver maybe",
      "mark a b",
      "shot",
  };
  for (const char* line : bad) {
    std::vector<host::Command> commands;
    host::ScriptError error;
    const std::string script = std::string("# header\n\nwait 1\n") + line + "\nwait 1\n";
    EXPECT_FALSE(host::ParseScript(script, commands, error)) << line;
    EXPECT_EQ(error.line, 4) << line;
    EXPECT_FALSE(error.message.empty()) << line;
  }
}

// Scripts in a folder of their own, each written as text.
class IncludeTest : public ::testing::Test {
 protected:
  // The process id keeps two test processes running at once out of each other's folder. `common`
  // is made here because opening a file for writing does not create its parent folder.
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("trompelino-include-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "common");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir_ / name;
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before Parse opens the file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  bool Parse(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The path goes along with the text so that the parser knows which folder the script's own
    // includes start from.
    return host::ParseScript(text, commands_, error_, dir_ / name);
  }

  std::filesystem::path dir_;
  std::vector<host::Command> commands_;
  host::ScriptError error_;
};

// `wait.inc` is named without a folder inside common/menu.inc and is found as common/wait.inc; no
// such file lies beside a.script. Its wait appears twice in the result, since including a file
// again after it has ended is no loop. Commands of the top script carry an empty file name,
// included ones the path and line where they were written.
TEST_F(IncludeTest, TheIncludedCommandsStandInPlaceFoundBesideTheIncludingFile) {
  Write("common/menu.inc", "key space\ninclude wait.inc  # beside menu.inc\n");
  Write("common/wait.inc", "# a comment\nwait 5\n");
  Write("a.script", "mark start\ninclude common/menu.inc\nmark menu\ninclude common/wait.inc\n");
  ASSERT_TRUE(Parse("a.script")) << error_.file << ":" << error_.line << ": " << error_.message;
  const struct {
    CommandKind kind;
    std::string file;
    int line;
  } expected[] = {{CommandKind::Mark, "", 1},
                  {CommandKind::Key, (dir_ / "common/menu.inc").string(), 1},
                  {CommandKind::Wait, (dir_ / "common/wait.inc").string(), 2},
                  {CommandKind::Mark, "", 3},
                  {CommandKind::Wait, (dir_ / "common/wait.inc").string(), 2}};
  ASSERT_EQ(commands_.size(), std::size(expected));
  for (size_t i = 0; i < commands_.size(); ++i) {
    EXPECT_EQ(commands_[i].kind, expected[i].kind) << i;
    EXPECT_EQ(commands_[i].file, expected[i].file) << i;
    EXPECT_EQ(commands_[i].line, expected[i].line) << i;
  }
}

TEST_F(IncludeTest, ABadIncludeIsABadLineWhereItStands) {
  Write("self.script", "wait 1\ninclude self.script\n");
  Write("ping.inc", "wait 1\ninclude pong.inc\n");
  Write("pong.inc", "include ping.inc\n");
  Write("loop.script", "include ping.inc\n");
  Write("bad.inc", "wait 1\n\nwait soon\n");
  Write("inner.script", "include bad.inc\n");
  Write("missing.script", "wait 1\n\ninclude nowhere.inc\n");
  Write("folder.script", "include common\n");
  Write("two.script", "include ping.inc pong.inc\n");
  const struct {
    const char* script;
    std::string file;
    int line;
    const char* says;
  } cases[] = {
      {"self.script", "", 2, "include loop"},
      {"loop.script", (dir_ / "pong.inc").string(), 1, "include loop"},
      {"inner.script", (dir_ / "bad.inc").string(), 3, "wait"},
      {"missing.script", "", 3, "cannot read"},
      {"folder.script", "", 1, "not a regular file"},
      {"two.script", "", 1, "one file"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Parse(c.script)) << c.script;
    EXPECT_EQ(error_.file, c.file) << c.script;
    EXPECT_EQ(error_.line, c.line) << c.script;
    EXPECT_NE(error_.message.find(c.says), std::string::npos) << c.script << ": " << error_.message;
  }
}

}  // namespace
