// Export then import gives back every data file the assets program writes, byte for byte, and
// the export is what a person edits: PNGs in the palette of the screen that shows them.
#include <sstream>

#include "datafiles.h"
#include "tool/catalogue.h"
#include "tool/export.h"
#include "tool/import.h"
#include "tool/png_file.h"
#include "tool/records_text.h"
#include "tool_fixture.h"

namespace {

namespace fs = std::filesystem;
using tool_testing::ToolTest;

TEST_F(ToolTest, ExportThenImportGivesEveryDataFileBackByteForByte) {
  const fs::path out = Dir("export"), back = Dir("back");
  std::ostringstream log, warnings;
  tool::ExportData(StandardData(), {}, out, log);
  tool::ImportData(out, back, {}, log, warnings);
  EXPECT_EQ(warnings.str(), "");
  for (const assets::DataFile& f : assets::MakeDataFiles()) {
    EXPECT_NE(tool::FindDataFile(f.name), nullptr) << f.name << " is not known to the tool";
    EXPECT_EQ(Read(back / f.name), f.bytes) << f.name;
  }
}

TEST_F(ToolTest, ExportedPicturesCarryThePaletteOfTheirScreen) {
  const fs::path out = Dir("export");
  std::ostringstream log;
  tool::ExportData(StandardData(), {}, out, log);
  const struct {
    const char* png;
    const char* palette;
    int width, height;
  } cases[] = {{"menus.dib.png", "menus.pal", 320, 200},
               {"juego.dib.png", "Trompe.pal", 320, 200},
               {"Azul.spr.png", "Trompe.pal", 16, 8},
               {"Trompe.pal.png", "Trompe.pal", 128, 128}};
  for (const auto& c : cases) {
    const tool::PngPixels png = tool::ReadPng((out / c.png).string());
    EXPECT_TRUE(png.indexed) << c.png;
    EXPECT_EQ(png.width, c.width) << c.png;
    EXPECT_EQ(png.height, c.height) << c.png;
    const std::vector<uint8_t> palette = Read(StandardData() / c.palette);
    ASSERT_EQ(png.rgb.size(), 768u) << c.png;
    for (size_t k = 0; k < 768; ++k) ASSERT_EQ(tool::DacValue(png.rgb[k]), palette[k]) << c.png;
  }
  // A sprite's colour 0 is clear, as the game draws it.
  EXPECT_EQ(tool::ReadPng((out / "Bola.spr.png").string()).alpha, std::vector<uint8_t>{0});
  // The pictures with a palette of their own carry it; no separate file is written for it.
  EXPECT_FALSE(fs::exists(out / "menus.pal.png"));
}

TEST(RecordsText, RecordsAsAGameLeavesThemComeBackByteForByte) {
  // A name ended with Enter and padded with zeros, a name with a quote and a backslash, a
  // negative score, an empty name and a name of all six characters.
  const std::vector<uint8_t> records = {4, 'A', 'B',  'C', 13,  0,   0,   0x50, 0x00,  //
                                        3, '"', '\\', 'X', ' ', ' ', ' ', 0x2C, 0x01,  //
                                        2, 'N', 'O',  ' ', ' ', ' ', ' ', 0xFF, 0xFF,  //
                                        0, ' ', ' ',  ' ', ' ', ' ', ' ', 0x00, 0x00,  //
                                        6, 'B', 'O',  'L', 'I', 'T', 'A', 0x58, 0x02};
  const std::string text = tool::RecordsText(records);
  EXPECT_NE(text.find("80 \"ABC\\x0D\" \"\\x00\\x00\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("-1 \"NO\"\n"), std::string::npos) << text;
  EXPECT_EQ(tool::RecordsFile(text, "records.dat.txt"), records);
}

}  // namespace
