// Every data file the game reads: its kind, the palette it is shown with, who shows it, and the
// sizes the game's positions assume. Export, import and check all work from this list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tool {

enum class Kind { Picture, Palette, Sprite, Font, Levels, Records };

struct DataFileInfo {
  std::string_view name;  // as the game opens it; names are matched without regard to case
  Kind kind;
  std::string_view palette;  // pictures, sprites and fonts: the palette of the screen showing it
  std::string_view shownBy;  // the screen that reads it
  // Sprites: exactly this size when exact, else at most this size (it fits where it is drawn).
  // Fonts: the record size and the advance.
  uint16_t width = 0, height = 0;
  bool exact = false;
  bool opened = true;  // false for the one font no screen selects
};

std::span<const DataFileInfo> DataFiles();
// The entry for a data file name, without regard to case; nullptr when the game never reads it.
const DataFileInfo* FindDataFile(std::string_view name);
// True when the two names are the same but for case, as the game's lookups compare them.
bool SameName(std::string_view a, std::string_view b);

// The name export gives a data file: pictures, palettes, sprites and fonts NAME.png (a font's
// index NAME.txt), the record file NAME.txt, the level file its own name.
std::string ExportedName(const DataFileInfo& file);
// The picture that carries a palette of its own in its export (logotipo.dib for logotipo.pal),
// or nullptr for a palette that many files share.
const DataFileInfo* PictureCarrying(const DataFileInfo& palette);

constexpr uint16_t kGlyphCount = 39;
// The characters of the glyphs, in file order.
constexpr std::string_view kGlyphCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ .,";

}  // namespace tool
