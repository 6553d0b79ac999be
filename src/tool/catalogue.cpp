/*
 * Holds the fixed table of data files and answers lookups in it. FindDataFile and PictureCarrying
 * walk the table in order and return a pointer to the first entry that matches, or nullptr. Both
 * compare through SameName, so case never decides a match. ExportedName works from the entry's
 * kind alone. The table is constant, so the pointers, the span and the names in them stay valid
 * for the whole run.
 */
#include "tool/catalogue.h"

#include <algorithm>
#include <cctype>

namespace tool {
namespace {

// A palette's own entry and the files shown with it use this one constant, so the links between
// them cannot drift apart in spelling.
constexpr std::string_view kTrompe = "Trompe.pal";
constexpr std::string_view kGame = "the game";

// Positions are where the screens draw each sprite: the animation at (283, 31), the lives 18
// pixels apart from (20, 181), "GameOver.spr" at (30, 20), "Feliz.spr" at (50, 10), the speed
// bar from x 165 to 281 at y 64, the markers up to (250, 114); and no sprite is wider or higher
// than its size bytes can say, 255. The bricks, the ball and the paddle have the sizes the wall's
// bands and the collisions are made for.
constexpr DataFileInfo kFiles[] = {
    {"logotipo.dib", Kind::Picture, "logotipo.pal", "the studio logo"},
    {"logotipo.pal", Kind::Palette, "", "the studio logo"},
    {"presenta.dib", Kind::Picture, "presenta.pal", "the title"},
    {"presenta.pal", Kind::Palette, "", "the title"},
    {"menus.dib", Kind::Picture, "menus.pal", "the main menu"},
    {"menus.pal", Kind::Palette, "", "the main menu"},
    {"creditos.dib", Kind::Picture, "creditos.pal", "the credits"},
    {"creditos.pal", Kind::Palette, "", "the credits"},
    {kTrompe, Kind::Palette, "",
     "the configuration, the information pages, the game and the high scores"},
    {"config.dib", Kind::Picture, kTrompe, "the configuration"},
    {"fondo.dib", Kind::Picture, kTrompe, "the information pages"},
    {"juego.dib", Kind::Picture, kTrompe, kGame},
    {"record.dib", Kind::Picture, kTrompe, "the high scores"},
    {"S_Barra.spr", Kind::Sprite, kTrompe, "the configuration", 39, 136},
    {"S_Number.spr", Kind::Sprite, kTrompe, "the configuration", 70, 86},
    {"Azul.spr", Kind::Sprite, kTrompe, kGame, 16, 8, true},
    {"Azul2.spr", Kind::Sprite, kTrompe, kGame, 16, 8, true},
    {"Rojo.spr", Kind::Sprite, kTrompe, kGame, 16, 8, true},
    {"Verde.spr", Kind::Sprite, kTrompe, kGame, 16, 8, true},
    {"Amarillo.spr", Kind::Sprite, kTrompe, kGame, 16, 8, true},
    {"Violeta.spr", Kind::Sprite, kTrompe, kGame, 16, 8, true},
    {"Gris.spr", Kind::Sprite, kTrompe, kGame, 16, 8, true},
    {"Negro.spr", Kind::Sprite, kTrompe, kGame, 16, 8, true},
    {"Bola.spr", Kind::Sprite, kTrompe, kGame, 10, 10, true},
    {"Pala.spr", Kind::Sprite, kTrompe, kGame, 40, 8, true},
    {"Vidas.spr", Kind::Sprite, kTrompe, kGame, 18, 19},
    {"L1.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L2.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L3.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L4.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L5.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L6.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L7.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L8.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L9.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L10.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L11.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L12.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L13.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L14.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"L15.spr", Kind::Sprite, kTrompe, kGame, 37, 169},
    {"GameOver.spr", Kind::Sprite, kTrompe, "the end of a game", 255, 180},
    {"Feliz.spr", Kind::Sprite, kTrompe, "the end of a game", 255, 190},
    {"fuentep.fnt", Kind::Font, kTrompe, "the game, the information pages and the high scores", 212,
     14},
    {"fuenteg.fnt", Kind::Font, kTrompe, "no screen", 326, 18, false, false},
    {"fuentemp.fnt", Kind::Font, kTrompe, "the game and the information pages", 44, 7},
    {"fases.txt", Kind::Levels, "", kGame},
    {"records.dat", Kind::Records, "", "the game and the high scores"},
};

}  // namespace

std::span<const DataFileInfo> DataFiles() {
  return kFiles;
}

bool SameName(std::string_view a, std::string_view b) {
  // Giving both ends makes names of different lengths unequal instead of reading past the shorter
  // one. The casts are needed because tolower is undefined for negative values, which a plain char
  // above 127 can be.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The result points into the table, so callers may keep it but must not free it.
const DataFileInfo* FindDataFile(std::string_view name) {
  for (const DataFileInfo& f : kFiles) {
    if (SameName(f.name, name)) return &f;
  }
  return nullptr;
}

// The suffix is added to the full name, so "records.dat" becomes "records.dat.txt" and "Bola.spr"
// becomes "Bola.spr.png". A font gets just its picture's name here; whoever wants its index must
// add ".txt" to the font's name.
std::string ExportedName(const DataFileInfo& file) {
  switch (file.kind) {
    case Kind::Levels:
      return std::string(file.name);
    case Kind::Records:
      return std::string(file.name) + ".txt";
    default:
      return std::string(file.name) + ".png";
  }
}

const DataFileInfo* PictureCarrying(const DataFileInfo& palette) {
  // The name up to its first dot; a name without one would be taken whole.
  const std::string_view stem = palette.name.substr(0, palette.name.find('.'));
  for (const DataFileInfo& f : kFiles) {
    // Using the palette is not enough, the stems must agree as well. "logotipo.pal" finds
    // "logotipo.dib", while "Trompe.pal" is used by four pictures, none with the stem "Trompe",
    // and so gives nullptr.
    if (f.kind == Kind::Picture && SameName(f.palette, palette.name) &&
        SameName(f.name.substr(0, f.name.find('.')), stem)) {
      return &f;
    }
  }
  return nullptr;
}

}  // namespace tool
