#include <gtest/gtest.h>

#include "platform/host/script.h"

namespace {

using host::CommandKind;
using host::ConditionKind;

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
  EXPECT_EQ(commands[0].condition.text, "Versi\xA2n 1.0");
  EXPECT_EQ(commands[0].ms, 2000u);

  // `type` types the rest of its line, blanks inside it included.
  ASSERT_EQ(commands[1].keys.size(), 10u);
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

}  // namespace
