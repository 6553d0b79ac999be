// Text drawing: one glyph record loaded, drawn and released per character.
#include "text/text.h"
#include "data_files.h"
#include "graphics/screenbuffer.h"
#include "machine_fixture.h"
#include "pc/pc.h"

namespace {

using testing_support::kFont1Record;
using testing_support::kFont2Record;
using testing_support::kFont3Record;
using testing_support::MachineTest;
using testing_support::NumberedFontFile;

class TextTest : public MachineTest {
 protected:
  // A font whose glyph n is a 1 x 1 sprite of colour n + 1.
  static void WriteFont(const std::string& name, size_t recordSize) {
    WriteFile(name, NumberedFontFile(recordSize, 1));
  }
  ScreenBuffer target = {};
};

TEST_F(TextTest, EachCharacterIsItsGlyphAtOneAdvance) {
  WriteFont("fuentep.fnt", kFont1Record);
  // "A1": glyph 10 from byte 2120 at x, glyph 1 from byte 212 at x + 14.
  DrawText("A1", 50, 20, 1, &target);
  // A pixel is at x + 320 * y, and glyph n has colour n + 1: 'A' is glyph 10 and shows as 11, '1'
  // shows as 2.
  EXPECT_EQ(target.pixel[50 + 320 * 20], 11);
  EXPECT_EQ(target.pixel[64 + 320 * 20], 2);
  // Nothing left in use means each glyph's memory was given back.
  EXPECT_EQ(pc::State().heapInUse, 0u);
}

TEST_F(TextTest, FontArgumentSelectsFileAndAdvance) {
  WriteFont("fuentep.fnt", kFont1Record);
  WriteFont("FUENTEG.FNT", kFont2Record);
  WriteFont("fuentemp.fnt", kFont3Record);
  // 1 and 2 choose their own fonts; 0, 3 and 255 all end up with the small one, 7 pixels apart.
  const std::pair<uint8_t, int> cases[] = {{1, 14}, {2, 18}, {0, 7}, {3, 7}, {255, 7}};
  for (const auto& [font, advance] : cases) {
    target = {};
    // '9' is glyph 9, '.' is 37 and ',' is 38, the last of the 39, so the colours are 10, 38 and
    // 39.
    DrawText("9.,", 0, 0, font, &target);
    EXPECT_EQ(target.pixel[0], 10) << int{font};
    EXPECT_EQ(target.pixel[advance], 38) << int{font};
    EXPECT_EQ(target.pixel[2 * advance], 39) << int{font};
  }
}

TEST_F(TextTest, CharactersOutsideTheSetUseTheSpaceGlyph) {
  WriteFont("fuentemp.fnt", kFont3Record);
  DrawText("a-: \xA4Z", 15, 0, 3, &target);
  // The five characters before Z, the real space among them, show glyph 36, which is colour 37.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(target.pixel[15 + 7 * k], 37) << k;
  EXPECT_EQ(target.pixel[15 + 7 * 5], 36);  // Z
  EXPECT_EQ(GlyphIndex('0'), 0);
  EXPECT_EQ(GlyphIndex('Z'), 35);
  EXPECT_EQ(GlyphIndex(' '), 36);
}

TEST_F(TextTest, EmptyTextOpensNoFileAndAMissingFontEndsTheProgram) {
  DrawText("", 0, 0, 1, &target);  // no font file here at all
  // A space is drawn as a glyph like the rest, so unlike empty text it needs the font, and the
  // program ends with code 2.
  EXPECT_EQ(EndCode([this] { DrawText(" ", 0, 0, 1, &target); }), 2);
}

TEST_F(TextTest, FortyCharactersOfTheSmallFontFromFifteenEndAt295) {
  WriteFont("fuentemp.fnt", kFont3Record);
  DrawText(std::string(40, 'B'), 15, 0, 3, &target);
  // The last B starts at 15 + 7 * 39 = 288, and 'B' is glyph 11, colour 12. A further character
  // would start at 295, which stays blank.
  EXPECT_EQ(target.pixel[15 + 7 * 39], 12);
  EXPECT_EQ(target.pixel[295], 0);
}

}  // namespace
