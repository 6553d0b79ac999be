// trompelino-tool levels: every level of a level file on one sheet, drawn as the game draws it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/screenbuffer.h"
#include "tool/gamefiles.h"

namespace tool {

struct LevelPictures {
  std::vector<std::array<uint8_t, 64000>> frames;  // one per level, in file order
  Palette palette{};                               // the game's palette
};

// What check finds wrong with a level file, or with the files it is drawn with: what() is the
// errors as check prints them, one a line, and a last line saying that nothing was drawn.
struct LevelsRefused : Problems {
  explicit LevelsRefused(std::vector<std::string> found);
};

// Each level of the level file as a game frame shows it when the level starts, without the
// moving parts: the playfield picture, the wall, the level's number and name, drawn with the
// game's own sprites, fonts and drawing code found in the folders. Throws LevelsRefused when
// check finds an error in them (the level file read as fases.txt over the folders), and
// std::runtime_error when the game could not read a file it needs.
LevelPictures DrawLevels(const std::filesystem::path& levelFile, const Folders& folders);

// The frames three to a row, 4 pixels apart, as an indexed PNG in the game's palette.
void WriteLevelSheet(const LevelPictures& levels, const std::filesystem::path& out);

}  // namespace tool
