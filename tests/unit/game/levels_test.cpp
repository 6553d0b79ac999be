// The level file read from a start level into the wall, and the two maps from a pixel to its
// cell and to the side of the cell it lies on.
#include <string>

#include "game/levels.h"
#include "machine_fixture.h"

namespace {

using testing_support::MachineTest;

// One level block: number, name and eight rows, each line ended by CR LF.
std::string Level(const std::string& number, const std::string& name,
                  std::initializer_list<std::string> rows = {}) {
  std::string text = number + "\r\n" + name + "\r\n";
  size_t n = 0;
  for (const std::string& row : rows) {
    text += row + "\r\n";
    ++n;
  }
  for (; n < 8; ++n) text += "\r\n";
  return text;
}

// A prefix and a number, "NIVEL 3"; appended rather than added, which GCC 12 mistakes for an
// overlapping copy.
std::string Numbered(const char* prefix, int n) {
  std::string text = prefix;
  text += std::to_string(n);
  return text;
}

class LevelFileTest : public MachineTest {
 protected:
  // Opens the file at the start level and reads the first level.
  void Open(int16_t startLevel) {
    OpenLevelFile(file, startLevel, number);
    ReadLevel(file, name, grid);
  }
  void TearDown() override {
    if (file.handle >= 0) CloseTextFile(file);
    MachineTest::TearDown();
  }

  TextFile file;
  ShortString<2> number;
  ShortString<20> name;
  BrickGrid grid;
};

TEST_F(LevelFileTest, StartLevelSkipsWholeBlocks) {
  std::string text;
  for (int n = 1; n <= 7; ++n) text += Level(Numbered("0", n), Numbered("NIVEL ", n));
  WriteFile("FASES.TXT", text + "EN\r\n");
  for (int16_t start = 1; start <= 6; ++start) {
    Open(start);
    EXPECT_EQ(number.View(), Numbered("0", start));
    EXPECT_EQ(name.View(), Numbered("NIVEL ", start));
    CloseTextFile(file);
  }
}

TEST_F(LevelFileTest, RowsGiveBricksByCode) {
  WriteFile("fases.txt", Level("01", "PRUEBA", {"ACRVMIGN", "RRRRRRRRRRGG", "a  G", "", "\x1A"}));
  Open(1);
  const char codes[] = "ACRVMIGN";
  const uint8_t hardness[] = {1, 1, 1, 1, 1, 1, 2, 3};
  for (uint8_t c = 1; c <= 8; ++c) {
    EXPECT_EQ(grid.At(c, 1).code, codes[c - 1]) << int{c};
    EXPECT_EQ(grid.At(c, 1).hardness, hardness[c - 1]) << int{c};
    EXPECT_EQ(grid.At(c, 1).alive, 1) << int{c};
  }
  // A short row keeps blanks after its end: empty cells of code A, hardness 1.
  for (uint8_t c = 9; c <= 10; ++c) {
    EXPECT_EQ(grid.At(c, 1).alive, 0);
    EXPECT_EQ(grid.At(c, 1).code, 'A');
    EXPECT_EQ(grid.At(c, 1).hardness, 1);
  }
  // A long row gives its first ten; the rest of its line is skipped, not the next row.
  for (uint8_t c = 1; c <= 10; ++c) EXPECT_EQ(grid.At(c, 2).code, 'R');
  EXPECT_EQ(grid.At(1, 3).alive, 0);  // lower case makes no brick
  EXPECT_EQ(grid.At(4, 3).code, 'G');
  EXPECT_EQ(grid.At(4, 3).hardness, 2);
  EXPECT_EQ(grid.At(4, 3).alive, 1);
  int live = 0;
  for (uint8_t c = 1; c <= 10; ++c) {
    for (uint8_t r = 3; r <= 8; ++r) live += grid.At(c, r).alive;
  }
  EXPECT_EQ(live, 1);
}

TEST_F(LevelFileTest, TextsAreCutToTheirCapacity) {
  WriteFile("fases.txt", Level("0123", "UN NOMBRE DE VEINTICINCO", {"R"}) + "EN\r\n");
  Open(1);
  EXPECT_EQ(number.View(), "01");
  EXPECT_EQ(name.View(), "UN NOMBRE DE VEINTIC");
  EXPECT_EQ(grid.At(1, 1).code, 'R');
}

TEST_F(LevelFileTest, TheLineAfterALevel) {
  WriteFile("fases.txt", Level("01", "A") + Level("02", "B") + Level("en", "C") + "ENDE\r\n");
  Open(1);
  const char* expected[] = {"02", "en", "EN", "", ""};
  for (const char* line : expected) {
    ReadLineAfterLevel(file, number);
    EXPECT_EQ(number.View(), line);
    if (!(number == "EN")) ReadLevel(file, name, grid);
  }
  // Past the end every line reads as empty: an empty name and an empty wall.
  EXPECT_EQ(name.View(), "");
  for (uint8_t c = 1; c <= 10; ++c) {
    for (uint8_t r = 1; r <= 8; ++r) EXPECT_EQ(grid.At(c, r).alive, 0);
  }
}

TEST_F(LevelFileTest, StartLevelBeyondTheFileGivesEmptyLevels) {
  WriteFile("fases.txt", Level("01", "SOLO", {"RRRR"}) + "EN\r\n");
  Open(3);
  EXPECT_EQ(number.View(), "");
  EXPECT_EQ(name.View(), "");
  EXPECT_EQ(grid.At(1, 1).alive, 0);
}

TEST_F(LevelFileTest, MissingFileEndsTheProgramWithCode2) {
  EXPECT_EQ(EndCode([&] { OpenLevelFile(file, 1, number); }), 2);
  file.handle = -1;
}

struct PointCase {
  uint8_t x, y;
  uint8_t column, row;  // expected, starting from 99, 99 (99 = left unchanged)
};

TEST(CellAtPoint, BandsAndValuesOutsideThem) {
  const PointCase cases[] = {
      {34, 20, 1, 1},   {35, 29, 2, 2},   {180, 90, 10, 8}, {18, 10, 1, 1},
      {17, 50, 99, 4},  {100, 91, 6, 99}, {181, 9, 99, 99}, {162, 76, 9, 7},
      {163, 77, 10, 8}, {50, 28, 2, 1},   {51, 36, 3, 2},   {146, 37, 8, 3},
      {147, 68, 9, 6},  {130, 69, 7, 7},  {131, 44, 8, 3},  {0, 255, 99, 99},
  };
  for (const PointCase& c : cases) {
    uint8_t column = 99, row = 99;
    CellAtPoint(c.x, c.y, column, row);
    EXPECT_EQ(column, c.column) << int{c.x} << ',' << int{c.y};
    EXPECT_EQ(row, c.row) << int{c.x} << ',' << int{c.y};
  }
}

TEST(HitSide, EdgesOfTheBands) {
  const struct {
    uint8_t x, y;
    char side;
  } cases[] = {
      {18, 0, 'D'},  {18, 22, 'D'}, {19, 22, 'I'}, {34, 50, 'D'}, {35, 21, 'I'},  {20, 20, 'B'},
      {20, 21, 'A'}, {20, 22, 'X'}, {20, 28, 'B'}, {20, 29, 'A'}, {162, 90, 'D'}, {163, 91, 'I'},
      {2, 50, 'D'},  {17, 12, 'B'}, {17, 13, 'X'}, {3, 14, 'X'},  {1, 12, 'B'},
  };
  for (const auto& c : cases) {
    char side = '?';
    HitSide(c.x, c.y, side);
    EXPECT_EQ(side, c.side) << int{c.x} << ',' << int{c.y};
  }
}

}  // namespace
