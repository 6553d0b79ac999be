// The text pages: each line one DrawText call, at its place, in its font. Fixture fonts whose
// glyph n is a single pixel of colour n + 1 let the drawn buffer be read back as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "data_files.h"
#include "graphics/screenbuffer.h"
#include "machine_fixture.h"
#include "menus/pages.h"
#include "pc/pc.h"
#include "text/text.h"

namespace {

using testing_support::kFont1Record;
using testing_support::kFont3Record;
using testing_support::MachineTest;
using testing_support::NumberedFontFile;

// A line as recovered from the pixels: the place of its first glyph, and the advance, which tells
// the two fonts apart.
struct Line {
  int x, y, advance;
  std::string text;
  bool operator==(const Line&) const = default;
};

// Lets a failed comparison print readable lines instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Line& l) {
  return out << "(" << l.x << ", " << l.y << ", advance " << l.advance << ") \"" << l.text << "\"";
}

class PagesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Font 1 and font 3 glyphs in different colours, so the font of each line shows.
    WriteFile("fuentep.fnt", NumberedFontFile(kFont1Record, 101));
    WriteFile("fuentemp.fnt", NumberedFontFile(kFont3Record, 1));
  }

  // Every run of glyph pixels on a row, read back as a line of text.
  std::vector<Line> Lines() const {
    // The position in this string is the glyph number, 39 in all. The blank is a glyph with its
    // own colour here, so leading and trailing blanks are read back too and the expected texts
    // must contain them.
    static const std::string_view kGlyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ .,";
    std::vector<Line> lines;
    // Rows are scanned from the top and each row from the left, so the lines come out in that
    // order and the expected lists must follow it.
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint8_t first = page.pixel[x + 320 * y];
        if (first == 0) continue;
        // The small font uses colours 1 to 39 and the large one 101 to 139, so the first pixel
        // decides the font and with it the step to the next glyph, 7 or 14 columns.
        const int base = first > 100 ? 100 : 0;
        const int advance = base == 100 ? 14 : 7;
        Line line{x, y, advance, ""};
        // The run ends at the screen's right edge or at the first step without a glyph of the same
        // font. It moves the outer loop's x along, so glyphs already read do not start a line of
        // their own.
        for (; x < 320 && page.pixel[x + 320 * y] > base && page.pixel[x + 320 * y] <= base + 39;
             x += advance) {
          // Colour 111, for instance, has base 100 and gives index 10, the letter A in the large
          // font; colour 11 gives the same letter in the small one.
          line.text += kGlyphs[static_cast<size_t>(page.pixel[x + 320 * y] - base - 1)];
        }
        lines.push_back(line);
      }
    }
    return lines;
  }

  ScreenBuffer page = {};
};

TEST_F(PagesTest, InstructionsPage1) {
  // The page is drawn into a plain buffer, so neither video memory nor a palette takes part.
  DrawInstructionsPage1(&page);
  const std::vector<Line> expected = {
      {30, 5, 14, "INSTRUCCIONES"},
      {15, 25, 7, ". COMO TE HABRAS DADO CUENTA, ESTE JUEGO"},
      {15, 33, 7, "   ESTA BASADO EN EL CONOCIDO BOLADERO, "},
      {15, 41, 7, "   EL MACHACALADRILLOS DE TODA LA VIDA."},
      {15, 49, 7, "   SI YA HAS JUGADO ANTES, DALE AL BOTON"},
      {15, 56, 7, "   DE VOLVER, SI NO, SIGUE LEYENDO..."},
      {15, 66, 7, ". TU CONTROLAS UNA PALETA QUE SALE EN EL"},
      {15, 74, 7, "   BORDE INFERIOR DE LA PANTALLA, Y DEBES"},
      {15, 82, 7, "   CARGARTE LOS LADRILLOS CON LA BOLA."},
      {15, 90, 7, "   SI LA BOLA SE CAE POR ABAJO, PERDERAS"},
      {15, 98, 7, "   UNA VIDA. PARA PASARTE DE PANTALLA,  "},
      {15, 106, 7, "   TIENES QUE ROMPER TODOS LOS LADRILLOS."},
      {15, 114, 7, "   LA PALETA SE CONTROLA CON EL RATON."},
      {15, 122, 7, "   SOLO PUEDES IR A DERECHA O IZQDA. HAY"},
      {15, 130, 7, "   DISTINTOS TIPOS DE LADRILLOS. CADA UNO "},
      {15, 138, 7, "   TIENE CARACTERISTICAS DISTINTAS, QUE "},
      {15, 146, 7, "   TE EXPLICO EN LA SIGUIENTE PAGINA. "},
      {15, 154, 7, "           JINCHA EN EL BOTON DE SEGUIR."},
  };
  EXPECT_EQ(Lines(), expected);
  // Whatever the page allocated while drawing, such as for its fonts, has to be released again
  // when it returns.
  EXPECT_EQ(pc::State().heapInUse, 0u);
}

TEST_F(PagesTest, InstructionsPage2) {
  // The buffer is new for each test, so nothing of page 1 can show up among these lines.
  DrawInstructionsPage2(&page);
  const std::vector<Line> expected = {
      {30, 5, 14, "TIPOS DE LADRILLOS"},
      {15, 33, 7, "  ROJOS, VERDES, AZULES, AMARILLOS Y  "},
      {15, 43, 7, "    VIOLETAS ...... DUREZA DE 1 GOLPE."},
      {15, 53, 7, "  GRISES ....... DUREZA DE 2 GOLPES"},
      {15, 63, 7, "  NEGROS ...... DUREZA DE 3 GOLPES"},
      {15, 73, 7, "     NOTA. LA DUREZA ES EL NUMERO DE "},
      {15, 81, 7, "      IMPACTOS QUE HAY QUE DARLES."},
      {15, 98, 7, "  NADA MAS. SI QUIERES LOS CODIGOS FUENTE"},
      {15, 106, 7, "   DE ESTE JUEGO, TAN SOLO TIENES QUE"},
      {15, 114, 7, "   PEDIRMELOS. TE LO PODRAS BAJAR DE LA "},
      {15, 122, 7, "   PAGINA DEL FERRO NUBE A FINALES DE "},
      {15, 130, 7, "   JUNIO DE 1998 O A PRINCIPIOS DE JULIO. "},
      {15, 138, 7, "   CON ESTO ME EVITO QUE ME COPIEN LA"},
      {15, 146, 7, "   PRACTICA... JE, JE, JE... O ME MANDAS"},
      {15, 154, 7, "   UN MAIL Y YA VEREMOS. LAS DIRECCIONES"},
      {15, 162, 7, "   LAS ENCONTRARAS CUANDO SALGAS....ESC. "},
  };
  EXPECT_EQ(Lines(), expected);
}

// The greetings are free texts in a fixed layout: a title or none, the rows of items (". ") and
// continuations (three blanks), the lengths, and only what the small font draws.
void ExpectGreetings(const std::vector<Line>& lines, bool titled, const std::vector<int>& items,
                     const std::vector<int>& continuations, size_t shortest, size_t longest) {
  // Index of the first body line; a title is checked on its own and left out of the rows and
  // lengths.
  size_t first = 0;
  if (titled) {
    // Guards the access to the first line. A failed assertion leaves this helper only, not the
    // test that called it.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], (Line{50, 5, 14, "SALUDETES"}));
    first = 1;
  }
  std::vector<int> itemRows, continuationRows;
  // The minimum starts above any length that fits on a row, so a page without body lines fails the
  // length check.
  size_t minLength = 255, maxLength = 0;
  for (size_t i = first; i < lines.size(); ++i) {
    const Line& l = lines[i];
    EXPECT_EQ(l.x, 15) << l;
    EXPECT_EQ(l.advance, 7) << l;
    if (l.text.starts_with(". ")) itemRows.push_back(l.y);
    // A continuation has exactly three blanks before its text. The size test comes first so that
    // the fourth character exists when it is looked at.
    if (l.text.starts_with("   ") && l.text.size() > 3 && l.text[3] != ' ') {
      continuationRows.push_back(l.y);
    }
    minLength = std::min(minLength, l.text.size());
    maxLength = std::max(maxLength, l.text.size());
  }
  // Together with the two row lists this leaves no room for a line of neither kind: such a line
  // would raise the total without appearing in a list.
  EXPECT_EQ(lines.size() - first, items.size() + continuations.size());
  EXPECT_EQ(itemRows, items);
  EXPECT_EQ(continuationRows, continuations);
  EXPECT_EQ(minLength, shortest);
  EXPECT_EQ(maxLength, longest);
  // The longest line still ends inside the screen.
  EXPECT_LE(15 + 7 * static_cast<int>(longest), 320);
}

TEST_F(PagesTest, GreetingsPage1) {
  // Ten items and five continuations follow the title, 15 body lines in all.
  DrawGreetingsPage1(&page);
  ExpectGreetings(Lines(), true, {25, 35, 70, 80, 90, 100, 110, 128, 138, 156},
                  {43, 52, 60, 118, 146}, 23, 43);
  EXPECT_EQ(pc::State().heapInUse, 0u);
}

TEST_F(PagesTest, GreetingsPage2) {
  // This page has no title, so its first line already counts as an item: 7 items and 10
  // continuations.
  DrawGreetingsPage2(&page);
  ExpectGreetings(Lines(), false, {15, 33, 51, 61, 103, 121, 139},
                  {23, 41, 69, 77, 85, 93, 111, 129, 146, 154}, 10, 42);
}

}  // namespace
