/*
 * Writes the game's levels as one block of text, built in memory from a constant table.
 * MakeLevelFile walks the table in order, numbers each level by its position and checks the name
 * and row widths as it goes. A bad entry throws std::logic_error, so no partial text is returned.
 */
#include "levels.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace assets {
namespace {

// A: blue, C: second blue, R: red, V: green, M: yellow, I: violet (one hit each); G: grey (two);
// N: black (three). The first six can be chosen as the start level, so they rise gently.
struct Level {
  // At most 14 characters, checked when the text is made.
  std::string_view name;
  // All eight must be given: a row left out is an empty view and fails the length check.
  std::string_view rows[8];
};

// Position decides the number, so inserting or moving a level renumbers those after it and can
// change which six come first.
constexpr Level kLevels[] = {
    {"PRIMEROS PASOS",
     {"          ", "          ", "RRRRRRRRRR", "MMMMMMMMMM", "VVVVVVVVVV", "AAAAAAAAAA",
      "          ", "          "}},
    {"ARCO IRIS",
     {"    RR    ", "   RMMR   ", "  RMVVMR  ", " RMVAAVMR ", "RMVACCAVMR", "MVAC  CAVM",
      "VAC    CAV", "AC      CA"}},
    {"TABLERO",
     {"A C A C A ", " C A C A C", "A C A C A ", " C A C A C", "I V I V I ", " V I V I V",
      "I V I V I ", "          "}},
    {"EL CASTILLO",
     {"G G    G G", "GGG    GGG", "RRRRRRRRRR", "RMMRRRRMMR", "RRRRRRRRRR", "RRRR  RRRR",
      "RRRR  RRRR", "          "}},
    {"CORAZON",
     {" RRR  RRR ", "RRMRRRRRRR", "RMRRRRRRRR", "RRRRRRRRRR", " RRRRRRRR ", "  RRRRRR  ",
      "   RRRR   ", "    RR    "}},
    {"INVASOR",
     {"  V    V  ", "   V  V   ", "  VVVVVV  ", " VVGVVGVV ", "VVVVVVVVVV", "V VVVVVV V",
      "V V    V V", "  VV  VV  "}},
    {"LA PIRAMIDE",
     {"    MM    ", "   MMMM   ", "  MGGGGM  ", "  MMMMMM  ", " MGGGGGGM ", " MMMMMMMM ",
      "MGGGGGGGGM", "MMMMMMMMMM"}},
    {"DIAMANTE",
     {"    II    ", "   IAAI   ", "  IACCAI  ", " IACNNCAI ", " IACNNCAI ", "  IACCAI  ",
      "   IAAI   ", "    II    "}},
    {"ESCALERA",
     {"R         ", "RM        ", "RMV       ", "RMVA      ", "RMVAC     ", "RMVACI    ",
      "RMVACIG   ", "RMVACIGN  "}},
    {"LA MURALLA",
     {"NNNN  NNNN", "          ", "ACACACACAC", "CACACACACA", "          ", "GGGGGGGGGG",
      "RRRRRRRRRR", "          "}},
    {"COLUMNAS",
     {"N  N  N  N", "R  V  A  I", "R  V  A  I", "R  V  A  I", "G  G  G  G", "M  M  M  M",
      "M  M  M  M", "N  N  N  N"}},
    {"LABERINTO",
     {"GGGGGGGGGG", "G   RR   G", "G GGGGGG G", "G G MM G G", "G G MM G G", "G GGGGGG G",
      "G   VV   G", "GGGG  GGGG"}},
    {"CARA A CARA",
     {"NNNNNNNNNN", "I        I", "I RR  RR I", "I RR  RR I", "I        I", "I MMMMMM I",
      "I        I", "GGGGGGGGGG"}},
    {"FORTALEZA",
     {"N N N N N ", "NNNNNNNNNN", "NGGGGGGGGN", "NGIIIIIIGN", "NGIMMMMIGN", "NGIIIIIIGN",
      "NGGGGGGGGN", "NNNNNNNNNN"}},
};

}  // namespace

// A level takes 102 bytes plus its name: 4 for the number line, 2 to end the name and 8 x 12 for
// the rows. "PRIMEROS PASOS" thus takes 116.
std::vector<uint8_t> MakeLevelFile() {
  std::string text;
  int number = 0;
  for (const Level& level : kLevels) {
    // Room for three digits and the terminating zero; two digits are written up to level 99.
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02d", ++number);
    if (level.name.size() > 14) throw std::logic_error("level name wider than the panel");
    text += digits;
    // The line ends are spelled out because the text is returned as raw bytes.
    text += "\r\n";
    text += level.name;
    text += "\r\n";
    for (const std::string_view row : level.rows) {
      // Blanks at the end of a row count, so they must be kept in the table.
      if (row.size() != 10) throw std::logic_error("a brick row is ten characters");
      text += row;
      text += "\r\n";
    }
  }
  text += "EN\r\n";
  // The iterator pair copies the characters one for one, without a terminating zero.
  return {text.begin(), text.end()};
}

}  // namespace assets
