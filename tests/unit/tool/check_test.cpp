// check reads a data folder the way the game does and reports each problem with its file and
// line: level files broken in each way the game would read wrongly, and damaged data files.
#include <functional>
#include <string>
#include <vector>

#include "tool/check.h"
#include "tool_fixture.h"

namespace {

namespace fs = std::filesystem;
using tool_testing::ToolTest;

// A level block: number, name, eight rows, each ended by CR LF.
std::string Level(const std::string& number, const std::string& name,
                  const std::vector<std::string>& rows = {"RRRR"}) {
  std::string text = number + "\r\n" + name + "\r\n";
  for (size_t r = 0; r < 8; ++r) text += (r < rows.size() ? rows[r] : "") + "\r\n";
  return text;
}

// Six good levels after the first, so that no start level plays an empty level.
std::string Rest() {
  std::string text;
  for (char n = '2'; n <= '6'; ++n) text += Level(std::string{'0', n}, "OTRA");
  return text + "EN\r\n";
}

class CheckTest : public ToolTest {
 protected:
  // Each call damages a new copy of the standard data, so the damage of one case cannot show up in
  // the next.
  std::vector<std::string> Problems(const std::function<void(const fs::path&)>& damage) {
    const fs::path dir = StandardCopy("data" + std::to_string(++runs_));
    damage(dir);
    std::vector<std::string> lines;
    for (const tool::Problem& p : tool::CheckData({dir})) {
      std::string line = tool::FormatProblem(p);
      // Drops the temporary folder from the path, leaving "fases.txt:3: ...". The cut is at the
      // last slash of the whole line, so a message with a slash in its text would lose its
      // beginning; tests that expect paths format the problems themselves.
      lines.push_back(line.substr(line.rfind('/') + 1));
    }
    return lines;
  }

  // Each expected text starts one of the problems, and there are no others.
  void ExpectProblems(const std::vector<std::string>& got, const std::vector<std::string>& want,
                      const std::string& label) {
    // The equal count is what rules out extra problems, and the whole list is printed to show
    // which one was not expected. Order is not compared here.
    EXPECT_EQ(got.size(), want.size()) << label << ": " << testing::PrintToString(got);
    for (const std::string& w : want) {
      bool found = false;
      // A problem is not used up by a match, so expected texts for one case must differ enough
      // that a single problem cannot meet two of them.
      for (const std::string& g : got) found = found || g.starts_with(w);
      EXPECT_TRUE(found) << label << ": no problem \"" << w << "\" in "
                         << testing::PrintToString(got);
    }
  }

 private:
  int runs_ = 0;
};

// The base for the other tests: they expect exact lists, which hold because the undamaged data
// adds nothing of its own.
TEST_F(CheckTest, TheStandardDataHasNoProblem) {
  ExpectProblems(Problems([](const fs::path&) {}), {}, "standard");
}

TEST_F(CheckTest, LevelFilesAreReadAsTheGameReadsThem) {
  const struct {
    const char* label;
    std::string text;
    std::vector<std::string> problems;
  } cases[] = {
      {"a lower-case brick",
       Level("01", "UNO", {"aRRx G"}) + Rest(),
       {"fases.txt:3: warning: no brick code (A C R V M I G N) in column 1 'a', 4 'x'"}},
      {"a long row",
       Level("01", "UNO", {"RRRRRRRRRRRR"}) + Rest(),
       {"fases.txt:3: warning: the characters after column 10 are skipped"}},
      {"a name of 25",
       Level("01", "ABCDEFGHIJKLMNOPQRSTUVWXY") + Rest(),
       {"fases.txt:2: warning: the name is cut to its first 20 characters",
        "fases.txt:2: warning: the name of 20 characters runs past the screen's right edge; 15"}},
      {"a name of 16",
       Level("01", "ABCDEFGHIJKLMNOP") + Rest(),
       {"fases.txt:2: warning: the name of 16 characters runs past"}},
      {"a name of 15 fits", Level("01", "ABCDEFGHIJKLMNO") + Rest(), {}},
      {"a name the font lacks",
       Level("01", "Uno") + Rest(),
       {"fases.txt:2: warning: the name: 'n' shows as a blank"}},
      {"a long number",
       Level("001", "UNO") + Rest(),
       {"fases.txt:1: warning: the number line holds 3 characters; the game reads the first 2"}},
      {"no brick",
       Level("01", "UNO", {"    ", "rrrr"}) + Rest(),
       {"fases.txt:4: warning: no brick code", "fases.txt:1: warning: level 1 has no brick"}},
      {"no end line",
       Level("01", "UNO") + Rest().substr(0, Rest().size() - 4),
       {"fases.txt:60: error: the file ends without the line \"EN\""}},
      {"a lower-case end line",
       Level("01", "UNO") + Rest().substr(0, Rest().size() - 4) + "en\r\n",
       {"fases.txt:61: warning: the level number: 'e' shows as a blank",
        "fases.txt:61: warning: level 7 has no brick",
        "fases.txt:61: error: the file ends without the line \"EN\""}},
      {"a level of nine lines",
       "01\r\nUNO\r\nRRRR\r\n\r\n\r\n\r\n\r\n\r\n\r\nEN\r\n",
       {"fases.txt:10: warning: \"EN\" here is brick row 8 of level 1; every level is exactly "
        "ten lines",
        "fases.txt:10: error: the file ends without the line \"EN\""}},
      {"a level of nine lines before another",
       "01\r\nUNO\r\nRRRR\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + Level("02", "DOS") + Rest(),
       {"fases.txt:10: warning: \"02\", a level's number, it seems, here is brick row 8 of "
        "level 1;",
        "fases.txt:70: error: the file ends without the line \"EN\""}},
      {"line feeds alone",
       "01\nUNO\nRRRR\n\n\n\n\n\n\n\nEN\n",
       {"fases.txt:1: error: a line feed without a carriage return before it does not end a "
        "line; the game ends lines only at CR LF, and reads this file as 1 line. Save it with CR "
        "LF line ends"}},
      {"characters in code page 437",
       Level("01", "NI\xa5O") + Level("02", "DOS", {"R\x82\x09"}) + Rest(),
       {"fases.txt:2: warning: the name: '\xc3\x91' shows as a blank",
        "fases.txt:13: warning: no brick code (A C R V M I G N) in column 2 '\xc3\xa9', 3 "
        "'\\x09'"}},
      {"five levels",
       Level("01", "UNO") + Rest().substr(Level("02", "OTRA").size()),
       {"fases.txt:51: warning: 5 levels; the configuration's start level 6 plays only empty "
        "levels"}},
      {"two levels",
       Level("01", "UNO") + Level("02", "DOS") + "EN\r\n",
       {"fases.txt:21: warning: 2 levels; the configuration's start levels 3 to 6"}},
      {"no level", "EN\r\n", {"fases.txt:1: error: no level before the end line"}},
  };
  for (const auto& c : cases) {
    ExpectProblems(Problems([&](const fs::path& dir) { Write(dir / "fases.txt", c.text); }),
                   c.problems, c.label);
  }
}

TEST_F(CheckTest, DamagedFilesAreErrorsAndHarmlessOnesWarnings) {
  // The returned functions run later, after the helper has returned, so they capture by value. The
  // names are string literals, which outlive them.
  const auto resize = [](const char* name, size_t size) {
    return [=](const fs::path& dir) { fs::resize_file(dir / name, size); };
  };
  const auto sprite = [](const char* name, uint8_t w, uint8_t h) {
    return [=](const fs::path& dir) {
      // Exactly the size the header calls for, w * h pixels and two header bytes, so that the file
      // is complete and the dimensions are the one thing wrong with it. 255 x 200 gives 51002
      // bytes.
      std::vector<uint8_t> bytes(static_cast<size_t>(w * h + 2), 5);
      bytes[0] = w;
      bytes[1] = h;
      Write(dir / name, bytes);
    };
  };
  const auto remove = [](const char* name) {
    return [=](const fs::path& dir) { fs::remove(dir / name); };
  };
  // The sizes are chosen at the edges. 63999 and 64001 lie on either side of a picture's 64000,
  // the first an error and the second a warning. 968 is 22 * 44, so glyph 22 is the first one
  // missing, and 'M' is 10 + 12 = 22. 36 bytes are four records of 9. A sprite of 16 x 8 needs 16
  // * 8 + 2 = 130. Removing fuenteg.fnt is expected to give no problem.
  const struct {
    std::function<void(const fs::path&)> damage;
    std::vector<std::string> problems;
  } cases[] = {
      {resize("juego.dib", 63999),
       {"juego.dib: error: holds 63999 bytes; a picture is 64000 bytes"}},
      {resize("juego.dib", 64001),
       {"juego.dib: warning: the 1 bytes after the first 64000 are never read"}},
      {resize("Trompe.pal", 700), {"Trompe.pal: error: holds 700 bytes; a palette is 768"}},
      {remove("Bola.spr"), {"Bola.spr: error: missing; the game reads it for the game"}},
      {remove("fuenteg.fnt"), {}},
      {sprite("Pala.spr", 41, 8),
       {"Pala.spr: error: is 41 x 8; the game's positions assume 40 x 8"}},
      {sprite("Feliz.spr", 255, 200),
       {"Feliz.spr: error: is 255 x 200; where the game draws it, 255 x 190 is the most"}},
      {sprite("Bola.spr", 0, 10), {"Bola.spr: error: the sprite is 0 x 10; a sprite is 1 to 255"}},
      {resize("Azul.spr", 100),
       {"Azul.spr: error: the sprite of 16 x 8 needs 130 bytes, and the file holds 100"}},
      {resize("fuentemp.fnt", 968),
       {"fuentemp.fnt: error: glyph 22 ('M') is missing: the file ends at byte 968"}},
      {[](const fs::path& dir) {
         std::vector<uint8_t> font = Read(dir / "fuentemp.fnt");
         // The width is the record's first byte; 7 * 7 pixels and two header bytes make the 51.
         font[44 * 10] = 7;  // glyph 'A' of 7 x 7 is 51 bytes, in a record of 44
         Write(dir / "fuentemp.fnt", font);
       },
       {"fuentemp.fnt: error: glyph 10 ('A') of 7 x 7 is larger than its record of 44 bytes"}},
      {resize("records.dat", 36),
       {"records.dat: error: holds 4 records; the game needs five records of 9 bytes"}},
      {[](const fs::path& dir) {
         std::vector<uint8_t> records = Read(dir / "records.dat");
         records.insert(records.end(), records.begin(), records.begin() + 9);
         Write(dir / "records.dat", records);
       },
       {"records.dat: warning: holds 6 records; the table shows the first five",
        "records.dat: warning: record 6 scores more than the one above it"}},
  };
  for (const auto& c : cases) {
    // front() must not be called on an empty list, and the case without problems has one.
    ExpectProblems(Problems(c.damage), c.problems,
                   c.problems.empty() ? "no problem" : c.problems.front());
  }
}

TEST_F(CheckTest, AModIsCheckedOverTheDataAndItsMisspeltFilesNamed) {
  const fs::path mod = Dir("pack");
  Write(mod / "fase.txt", Level("01", "UNO") + Rest());
  // The braces make two bytes, a header of 16 x 8 without pixels. The upper-case name still counts
  // as a file the game reads, so its content is checked instead of its name.
  Write(mod / "ROJO.SPR", std::vector<uint8_t>{16, 8});
  Write(mod / "Azul.spr.png", "a picture");
  Write(mod / "notes.txt", "mine");
  std::vector<std::string> got;
  // The mod comes before the standard data, which supplies the files the mod lacks; that is why no
  // missing file is expected. Full paths are kept here to show that the problems lie in the mod.
  for (const tool::Problem& p : tool::CheckData({mod, StandardData()})) {
    got.push_back(tool::FormatProblem(p));
  }
  const std::string unread = ": warning: the game reads no file of this name";
  ExpectProblems(got,
                 {(mod / "ROJO.SPR").string() +
                      ": error: the sprite of 16 x 8 needs 130 bytes, and the file holds 2",
                  (mod / "fase.txt").string() + unread + "; did you mean fases.txt? Rename it so",
                  (mod / "Azul.spr.png").string() + unread +
                      "; it is exported from Azul.spr, and trompelino-tool import makes Azul.spr "
                      "of it",
                  (mod / "notes.txt").string() + unread},
                 "a mod");
  // The comparison above looks at beginnings and would also accept a suggestion after this text.
  // This one makes sure nothing follows it, and relies on notes.txt being reported last.
  EXPECT_TRUE(got.back().ends_with(unread)) << "notes.txt is near no name: " << got.back();
}

TEST_F(CheckTest, AFolderOfAFewFilesIsToldToBeCheckedAsAModAndAMisspeltOneNamed) {
  // The space in the folder's name matters: the command in the message has to quote the path.
  const fs::path mod = Dir("my pack");
  Write(mod / "fases.txt", Level("01", "UNO") + Rest());
  std::vector<std::string> got;
  for (const tool::Problem& p : tool::CheckData({mod})) got.push_back(tool::FormatProblem(p));
  // One problem stands for all the absent files; listing the other 46 one by one would bury the
  // advice.
  ExpectProblems(got,
                 {mod.string() +
                  ": error: holds only 1 of the 47 files the game reads; a mod holds only the "
                  "files it changes, and is checked over the game's data with: trompelino-tool "
                  "check --mod '" +
                  mod.string() + "'"},
                 "a mod checked alone");

  // With the rest of the data present, the missing file is named instead. The misspelt file is
  // reported within that same problem, without a second warning for its unread name.
  ExpectProblems(
      Problems([](const fs::path& dir) { fs::rename(dir / "Bola.spr", dir / "bol.spr"); }),
      {"Bola.spr: error: missing; the game reads it for the game; the folder holds "
       "bol.spr: rename it Bola.spr"},
      "a misspelt file");
}

TEST_F(CheckTest, WhatExplainsTheRestComesFirstThenErrorsThenWarnings) {
  const std::vector<std::string> got = Problems([](const fs::path& dir) {
    Write(dir / "fases.txt", Level("01", "uno") + "02\r\nDOS\r\n" + Rest());
    fs::resize_file(dir / "juego.dib", 100);
  });
  ASSERT_EQ(got.size(), 4u) << testing::PrintToString(got);
  EXPECT_TRUE(got[0].starts_with("fases.txt:13: warning: \"02\", a level's number")) << got[0];
  EXPECT_TRUE(got[1].starts_with("juego.dib: error:")) << got[1];
  EXPECT_TRUE(got[2].starts_with("fases.txt:")) << got[2];
  EXPECT_TRUE(got[2].find(": error: the file ends without") != std::string::npos) << got[2];
  EXPECT_TRUE(got[3].starts_with("fases.txt:2: warning: the name: 'u'")) << got[3];
}

TEST_F(CheckTest, ALevelFileOfAnyNameIsCheckedAsTheGamesAndToldByItsName) {
  const fs::path dir = Dir("levels");
  Write(dir / "mine.lev", "01\nUNO\n");
  // The second argument names the level file to check; the folder list still supplies the rest of
  // the data.
  const std::vector<tool::Problem> got = tool::CheckData({StandardData()}, dir / "mine.lev");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].file, (dir / "mine.lev").string());
  // Line feeds alone make the file unreadable as lines, so this one problem is both an error and a
  // cause, and nothing else is reported.
  EXPECT_TRUE(got[0].error && got[0].cause);
}

}  // namespace
