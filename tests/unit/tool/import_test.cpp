// Import takes pictures in the palette of their data file and at the sizes the game assumes;
// anything else is refused with the file's name and, for a colour, its first pixel.
#include <sstream>
#include <stdexcept>

#include "host/shared/picture.h"
#include "tool/export.h"
#include "tool/import.h"
#include "tool/png_file.h"
#include "tool_fixture.h"

namespace {

namespace fs = std::filesystem;
using tool_testing::ToolTest;

// Each test starts from a full export of the standard data, changes one or more of the exported
// files and imports them with the standard data as the third argument. Both folders lie inside the
// test's own, so nothing carries over between tests.
class ImportTest : public ToolTest {
 protected:
  // The base SetUp has to run first: it makes the folder that Dir builds its paths under.
  void SetUp() override {
    ToolTest::SetUp();
    exported = Dir("export");
    std::ostringstream log;
    tool::ExportData(StandardData(), {}, exported, log);
  }

  // The message import fails with, or "" when it succeeds.
  std::string ImportFailure(const fs::path& src, const fs::path& data) {
    std::ostringstream log, warnings;
    try {
      tool::ImportData(src, data, StandardData(), log, warnings);
    } catch (const std::runtime_error& e) {
      // Only runtime errors become text here; an exception of another type leaves this helper and
      // fails the test.
      return e.what();
    }
    return "";
  }

  // The exported sprite as RGB colours, as a paint program that drops the palette saves it.
  host::Image AsColours(const std::string& png) {
    // ReadPng gives four bytes a pixel even for an indexed PNG, so the loop below keeps three of
    // every four and drops the alpha. A 16 x 8 sprite goes from 512 bytes to 384, and its clear
    // pixels become plain opaque colours.
    const tool::PngPixels p = tool::ReadPng((exported / png).string());
    host::Image image{p.width, p.height, {}};
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
      image.rgb.insert(image.rgb.end(), p.rgba.begin() + static_cast<std::ptrdiff_t>(i),
                       p.rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    return image;
  }

  fs::path exported;
};

TEST_F(ImportTest, APictureInOnlyThePalettesColoursImportsAsTheSameIndices) {
  const fs::path src = Dir("src"), data = Dir("data");
  // This PNG holds colours and no indices, so import has to find each pixel's entry in the palette
  // again.
  ASSERT_TRUE(host::WritePng((src / "Azul.spr.png").string(), AsColours("Azul.spr.png")));
  EXPECT_EQ(ImportFailure(src / "Azul.spr.png", data), "");
  EXPECT_EQ(Read(data / "Azul.spr"), Read(StandardData() / "Azul.spr"));
}

TEST_F(ImportTest, RefusesWhatTheGameCannotShow) {
  const fs::path src = Dir("src"), data = Dir("data");
  host::Image odd = AsColours("Azul.spr.png");
  // Three bytes a pixel and sixteen pixels a row put this at byte 105, the red of column 3 in row
  // 2.
  odd.rgb[3 * (2 * 16 + 3)] ^= 1;  // pixel (3, 2), one step off in red
  host::Image wide{17, 8, std::vector<uint8_t>(17 * 8 * 3, 0)};
  host::Image shortPicture{320, 199, std::vector<uint8_t>(320 * 199 * 3, 0)};
  // One pixel more than a sprite's size byte holds.
  host::Image tooWide{256, 8, std::vector<uint8_t>(256 * 8 * 3, 0)};
  const struct {
    const char* file;
    host::Image image;
    const char* message;
  } cases[] = {
      {"Azul.spr.png", odd, "Azul.spr.png: pixel (3, 2) is #"},
      {"Rojo.spr.png", wide, "Rojo.spr.png: is 17 x 8; the game's positions assume 16 x 8"},
      {"juego.dib.png", shortPicture, "juego.dib.png: is 320 x 199; a picture is 320 x 200"},
      {"menus.dib.png", shortPicture, "menus.dib.png: is 320 x 199"},
      {"GameOver.spr.png", tooWide,
       "GameOver.spr.png: is 256 x 8; where the game draws it, 255 x 180 is the most that fits"},
  };
  // Each import is given a single file rather than the folder, so a bad picture left in src by an
  // earlier case cannot add to the message.
  for (const auto& c : cases) {
    ASSERT_TRUE(host::WritePng((src / c.file).string(), c.image));
    const std::string failure = ImportFailure(src / c.file, data);
    EXPECT_TRUE(failure.starts_with(c.message)) << failure;
    // stem() takes off only the last extension, so Azul.spr.png gives Azul.spr, the data file that
    // must not appear.
    EXPECT_FALSE(fs::exists(data / fs::path(c.file).stem())) << c.file;
  }
  // The first case's odd sprite is still in src, as the other cases write under other names. The
  // loop checks how its message begins; this checks the reason given after the colour.
  EXPECT_NE(ImportFailure(src / "Azul.spr.png", data).find("a colour Trompe.pal does not have"),
            std::string::npos);
}

TEST_F(ImportTest, RefusesBrokenTextFilesWithTheirLine) {
  const fs::path data = Dir("data");
  const struct {
    const char* file;
    const char* text;
    const char* message;
  } cases[] = {
      {"records.dat.txt", "# table\n1500 \"TROMPO\"\nlots \"NUBE\"\n",
       "records.dat.txt:3: expected a score"},
      {"records.dat.txt", "40000 \"TROMPO\"\n", "records.dat.txt:1: expected a score"},
      {"records.dat.txt", "10 \"SEVENTH\"\n", "records.dat.txt:1: a name has at most 6"},
      {"fuentemp.fnt.txt", "0 1 1 7 7 '0'\n", "fuentemp.fnt.txt:1: a glyph of 7 x 7 does not fit"},
      {"fuentemp.fnt.txt", "0 1 1 6 7\n", "fuentemp.fnt.txt: no line for glyph 1"},
      {"fuentemp.fnt.txt", "0 100 1 6 7\n", "fuentemp.fnt.txt:1: the box lies outside"},
  };
  for (const auto& c : cases) {
    // The copy starts from an empty folder each time, because fs::copy throws when a target file
    // already exists. That is why the loop ends by removing src. With all other files as exported,
    // the one written below is the only thing to refuse.
    const fs::path src = Dir("src");
    fs::copy(exported, src);
    Write(src / c.file, c.text);
    const std::string failure = ImportFailure(src, data);
    EXPECT_TRUE(failure.starts_with(c.message)) << c.file << ": " << failure;
    fs::remove_all(src);
  }
}

TEST_F(ImportTest, APictureWithAPaletteOfItsOwnWritesThatPaletteToo) {
  const fs::path src = Dir("src"), data = Dir("data");
  tool::IndexedPicture menu;
  menu.width = 320;
  menu.height = 200;
  // One byte for each of the 320 x 200 pixels, all naming entry 7.
  menu.pixels.assign(64000, 7);
  menu.palette.value[3 * 7] = 63;  // entry 7 red, all else black
  tool::WriteIndexedPng((src / "menus.dib.png").string(), menu);
  // src holds this one picture, so importing a folder does not call for the whole set of files.
  EXPECT_EQ(ImportFailure(src, data), "");
  EXPECT_EQ(Read(data / "menus.dib"), menu.pixels);
  EXPECT_EQ(Read(data / "menus.pal"),
            std::vector<uint8_t>(menu.palette.value, menu.palette.value + 768));
}

TEST_F(ImportTest, EveryFileIsCheckedBeforeAnyIsWrittenAndEveryProblemTold) {
  // Dir makes the data folder but not pack inside it, so the check at the end can tell whether
  // import created its target.
  const fs::path src = Dir("src"), data = Dir("data") / "pack";
  fs::copy(exported, src);
  host::Image odd = AsColours("Azul.spr.png");
  odd.rgb[3 * (2 * 16 + 3)] ^= 1;  // pixels (3, 2) and (5, 2) off, in two colours
  // The added 1 picks the green byte, while the line above changed a red one, which gives the two
  // pixels different wrong colours.
  odd.rgb[3 * (2 * 16 + 5) + 1] ^= 1;
  ASSERT_TRUE(host::WritePng((src / "Azul.spr.png").string(), odd));
  ASSERT_TRUE(host::WritePng((src / "Rojo.spr.png").string(),
                             host::Image{17, 8, std::vector<uint8_t>(17 * 8 * 3, 0)}));
  Write(src / "records.dat.txt", "lots \"NUBE\"\n");
  std::ostringstream log, warnings;
  // ImportFailure would return only the text, and this test needs the separate lines of the
  // exception.
  try {
    tool::ImportData(src, data, StandardData(), log, warnings);
    FAIL() << "imported";
  } catch (const tool::ImportProblems& e) {
    // Problems are gathered by file and not by pixel: the sprite's two bad pixels share one line,
    // so three bad files give three lines.
    ASSERT_EQ(e.lines.size(), 3u) << e.what();
    EXPECT_TRUE(e.lines[0].starts_with("Azul.spr.png: pixel (3, 2) is #")) << e.lines[0];
    EXPECT_TRUE(e.lines[0].ends_with("; 2 pixels in all, of 2 colours")) << e.lines[0];
    EXPECT_TRUE(e.lines[1].starts_with("Rojo.spr.png: is 17 x 8")) << e.lines[1];
    EXPECT_TRUE(e.lines[2].starts_with("records.dat.txt:1: expected a score")) << e.lines[2];
    EXPECT_TRUE(std::string(e.what()).ends_with("nothing is imported: 3 problems to mend first"));
  }
  EXPECT_FALSE(fs::exists(data)) << "a folder was made for an import that wrote nothing";
  EXPECT_EQ(log.str(), "");
}

TEST_F(ImportTest, APalettesPictureOfPlainColoursGivesTheSamePalette) {
  const fs::path src = Dir("src"), data = Dir("data");
  host::Image swatch = AsColours("Trompe.pal.png");
  ASSERT_TRUE(host::WritePng((src / "Trompe.pal.png").string(), swatch));
  ASSERT_TRUE(host::WritePng((src / "Azul.spr.png").string(), AsColours("Azul.spr.png")));
  EXPECT_EQ(ImportFailure(src, data), "");
  EXPECT_EQ(Read(data / "Trompe.pal"), Read(StandardData() / "Trompe.pal"));
  EXPECT_EQ(Read(data / "Azul.spr"), Read(StandardData() / "Azul.spr"));

  // The picture is 128 pixels wide with 16 squares of 8 x 8 in a row. Pixel (20, 9) is in column
  // 20 / 8 = 2 and row 9 / 8 = 1, which is square 1 * 16 + 2 = 18. It is not the square's corner,
  // so the message must name the pixel that differs.
  swatch.rgb[3 * (128 * 9 + 20)] ^= 0x80;  // a pixel of square 18's
  ASSERT_TRUE(host::WritePng((src / "Trompe.pal.png").string(), swatch));
  const std::string failure = ImportFailure(src / "Trompe.pal.png", Dir("data2"));
  EXPECT_TRUE(
      failure.starts_with("Trompe.pal.png: the square of colour 18 is not of one colour "
                          "(pixel (20, 9))"))
      << failure;
}

TEST_F(ImportTest, APlainColourPictureWithAPaletteOfItsOwnIsTakenInThatPalette) {
  const fs::path src = Dir("src"), data = Dir("data");
  const host::Image logo = AsColours("logotipo.dib.png");
  ASSERT_TRUE(host::WritePng((src / "logotipo.dib.png").string(), logo));
  EXPECT_EQ(ImportFailure(src, data), "");
  // The same colours, though a colour the palette holds twice may take the other entry.
  const std::vector<uint8_t> pixels = Read(data / "logotipo.dib"),
                             palette = Read(StandardData() / "logotipo.pal");
  // The loop below indexes logo.rgb by pixel, so the size has to be right before it runs.
  ASSERT_EQ(pixels.size(), 64000u);
  for (size_t i = 0; i < pixels.size(); ++i) {
    for (size_t c = 0; c < 3; ++c) {
      // The palette file holds DAC values and the picture eight-bit colours, so the entry is
      // expanded before the two are compared.
      ASSERT_EQ(host::ExpandDac(palette[3 * pixels[i] + c]), logo.rgb[3 * i + c]) << i;
    }
  }
  EXPECT_FALSE(fs::exists(data / "logotipo.pal")) << "plain colours bring no palette";

  host::Image other = logo;
  // One changed bit in the first pixel's red gives a colour outside the palette, and a picture
  // without indices cannot bring a new one.
  other.rgb[0] ^= 1;
  ASSERT_TRUE(host::WritePng((src / "logotipo.dib.png").string(), other));
  const std::string failure = ImportFailure(src, Dir("data2"));
  EXPECT_TRUE(failure.starts_with("logotipo.dib.png: pixel (0, 0) is #")) << failure;
  EXPECT_NE(failure.find("new colours come only with an indexed PNG"), std::string::npos)
      << failure;
}

}  // namespace
