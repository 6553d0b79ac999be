// The record file updated in place and the name typed into it, on fixture record files; the
// table as the screen draws it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_files.h"
#include "machine_fixture.h"
#include "pc/input_calls.h"
#include "pc/pc.h"
#include "scores/highscores.h"

namespace {

using testing_support::kFont1Record;
using testing_support::MachineTest;
using testing_support::NumberedFontFile;
using testing_support::PaletteFile;
using testing_support::PictureFile;
using testing_support::RecordFile;

using testing_support::Record;

const std::vector<Record> kFive = {
    {"UNO", 100}, {"DOS", 90}, {"TRES", 80}, {"CUATRO", 70}, {"CINCO", 60}};

class HighScoreTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    WriteFile("record.dib", PictureFile(200));
    WriteFile("trompe.pal", PaletteFile(40));
    // Glyph n of font 1: a 1 x 1 sprite of colour n + 1.
    WriteFile("fuentep.fnt", NumberedFontFile(kFont1Record, 1));
  }

  // Keys one after another from 1 s on, when the table has faded in; the last one comes 3 s
  // later, after the second's pause.
  void Keys(const std::vector<pc::Keystroke>& keys) {
    uint64_t at = pc::Clock() / 1000 + 1000;
    for (const pc::Keystroke& k : keys) {
      host.At(at, [k] { pc::PushKeystroke(k.character, k.scan); });
      at += 50;
    }
    host.At(at + 3000, [] { pc::PushKeystroke(' ', 0x39); });
  }

  static std::vector<pc::Keystroke> Typed(const std::string& text) {
    std::vector<pc::Keystroke> keys;
    for (const char c : text) keys.push_back({static_cast<uint8_t>(c), 0});
    return keys;
  }

  // The colour drawn at the first glyph of a text at (x, y) on screen.
  static uint8_t ShownAt(int x, int y) { return pc::State().vram[x + 320 * y]; }
};

TEST_F(HighScoreTest, QualifyingScoresGoAboveEqualOnesAndDropTheLast) {
  const struct {
    int16_t score;
    std::vector<Record> after;
    int row;
  } cases[] = {
      {80, {{"UNO", 100}, {"DOS", 90}, {"AB\r", 80}, {"TRES", 80}, {"CUATRO", 70}}, 116},
      {60, {{"UNO", 100}, {"DOS", 90}, {"TRES", 80}, {"CUATRO", 70}, {"AB\r", 60}}, 176},
      {100, {{"AB\r", 100}, {"UNO", 100}, {"DOS", 90}, {"TRES", 80}, {"CUATRO", 70}}, 56},
      {-5, {}, 0},
      {59, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    WriteFile("records.dat", RecordFile(kFive));
    Keys(Typed("ab\r"));
    HighScoreScreen(c.score);
    EXPECT_EQ(ReadFile("records.dat"), RecordFile(c.after.empty() ? kFive : c.after));
    if (c.row != 0) {
      EXPECT_EQ(ShownAt(78, c.row), 11) << "the name typed in its row";
    }
    EXPECT_EQ(pc::State().heapInUse, 0u);
    EXPECT_FALSE(pc::PointerShown());
    EXPECT_EQ(pc::State().dac[0], 0) << "faded out";
  }
}

TEST_F(HighScoreTest, TheTableShowsNamesDotsAndScoresInTheirRows) {
  WriteFile("records.dat", RecordFile({{"Z", 100}, {"", 90}, {"A", 80}, {"B", -7}, {"C", 0}}));
  Keys({});
  HighScoreScreen(-100);
  const uint8_t z = 36, a = 11, dot = 38, one = 2, minus = 37, nine = 10, zero = 1;
  EXPECT_EQ(ShownAt(78, 56), z);
  EXPECT_EQ(ShownAt(183, 56), dot);
  EXPECT_EQ(ShownAt(183 + 28, 56), dot);
  EXPECT_EQ(ShownAt(240, 56), one);
  EXPECT_EQ(ShownAt(78, 86), 200) << "an empty name draws nothing";
  EXPECT_EQ(ShownAt(240, 86), nine);
  EXPECT_EQ(ShownAt(78, 116), a);
  EXPECT_EQ(ShownAt(240, 146), minus);
  EXPECT_EQ(ShownAt(254, 146), 8);
  EXPECT_EQ(ShownAt(240, 176), zero);
}

TEST_F(HighScoreTest, EveryKeyCountsInTheName) {
  const pc::Keystroke right = {0, 0x4D};
  const struct {
    std::vector<pc::Keystroke> keys;
    std::string name;
  } cases[] = {
      {Typed("abcdefgh"), "ABCDEF"},  // the sixth key ends it; the rest go by the flush
      {Typed("\r"), "\r"},
      {Typed("x\b\x1bq\r"), "X\b\x1bQ\r"},
      {{{'a', 0}, right, {'\r', 0}}, std::string("A\0M\r", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("records.dat", RecordFile(kFive));
    Keys(c.keys);
    HighScoreScreen(1000);
    std::vector<Record> after = kFive;
    after.insert(after.begin(), {c.name, 1000});
    after.pop_back();
    EXPECT_EQ(ReadFile("records.dat"), RecordFile(after));
  }
}

TEST_F(HighScoreTest, AnExtendedSixthKeyLeavesItsScanCodeForTheLastWait) {
  WriteFile("records.dat", RecordFile(kFive));
  // Five letters and an arrow: its 0 ends the name, its scan code ends the final wait at once.
  std::vector<pc::Keystroke> keys = Typed("abcde");
  keys.push_back({0, 0x4D});
  for (size_t k = 0; k < keys.size(); ++k) {
    host.At(1000 + 50 * k, [key = keys[k]] { pc::PushKeystroke(key.character, key.scan); });
  }
  HighScoreScreen(1000);
  const auto bytes = ReadFile("records.dat");
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7),
            (std::vector<uint8_t>{6, 'A', 'B', 'C', 'D', 'E', 0}));
  // Names end about 1.3 s in; then the pause of 1 s and the fade-out of 51 refreshes.
  EXPECT_LT(pc::Clock(), 3500u * 1000);
}

TEST_F(HighScoreTest, KeysDuringThePauseAreDropped) {
  WriteFile("records.dat", RecordFile(kFive));
  // The table is up after its fade-in, at about 0.46 s; the pause runs to about 1.46 s.
  host.At(1000, [] { pc::PushKeystroke('x', 0); });
  host.At(6000, [] { pc::PushKeystroke(' ', 0x39); });
  HighScoreScreen(10);
  EXPECT_GT(pc::Clock(), 6000u * 1000);
}

TEST_F(HighScoreTest, MoreThanFiveRecordsShiftOverTheWholeFile) {
  const std::vector<Record> seven = {{"A", 100}, {"B", 90}, {"C", 80}, {"D", 70},
                                     {"E", 60},  {"F", 50}, {"G", 40}};
  WriteFile("records.dat", RecordFile(seven));
  Keys(Typed("\r"));
  HighScoreScreen(75);
  EXPECT_EQ(
      ReadFile("records.dat"),
      RecordFile({{"A", 100}, {"B", 90}, {"C", 80}, {"\r", 75}, {"D", 70}, {"E", 60}, {"F", 50}}));
}

TEST_F(HighScoreTest, ANameLengthAboveSixShowsSixCharacters) {
  auto bytes = RecordFile(kFive);
  bytes[9 * 2] = 200;  // TRES, length 200
  WriteFile("records.dat", bytes);
  Keys({});
  HighScoreScreen(0);
  EXPECT_EQ(ShownAt(78 + 14 * 5, 116), 37) << "the sixth byte, 0, drawn as a blank";
  EXPECT_EQ(ShownAt(78 + 14 * 6, 116), 200) << "nothing past the sixth";
  EXPECT_EQ(ReadFile("records.dat"), bytes);
}

TEST_F(HighScoreTest, FileFaultsEndTheProgram) {
  WriteFile("records.dat", RecordFile({{"A", 9}, {"B", 8}, {"C", 7}}));
  EXPECT_EQ(EndCode([] { HighScoreScreen(0); }), 100);
  WriteFile("records.dat", RecordFile(kFive));
  std::filesystem::permissions("records.dat", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  std::filesystem::permissions(
      "records.dat", std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
  EXPECT_EQ(EndCode([] { HighScoreScreen(0); }), 5);
  std::filesystem::remove("records.dat");
  EXPECT_EQ(EndCode([] { HighScoreScreen(0); }), 2);
}

}  // namespace
