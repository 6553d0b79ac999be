/*
 * Draws the levels of a level file with the game's own code and lays the frames out on one sheet.
 * DrawLevels first lets check refuse bad data, then reads and draws under RunOnPc and copies each
 * finished screen out along with the palette. WriteLevelSheet takes that result, places the frames
 * in a grid and writes one indexed PNG.
 */
#include "tool/level_sheet.h"

#include <algorithm>
#include <stdexcept>

#include "game/wall.h"
#include "graphics/pictures.h"
#include "tool/check.h"
#include "tool/level_reading.h"
#include "tool/png_file.h"

namespace fs = std::filesystem;

namespace tool {
namespace {

constexpr int kColumns = 3, kGap = 4, kWidth = 320, kHeight = 200;

}  // namespace

LevelsRefused::LevelsRefused(std::vector<std::string> found)
    : Problems(found, "no level is drawn: " + Count(found.size(), "error") + " to mend first") {}

LevelPictures DrawLevels(const fs::path& levelFile, const Folders& folders) {
  // What check refuses is no level to draw.
  std::vector<std::string> errors;
  for (const Problem& p : CheckData(folders, levelFile)) {
    if (p.error) errors.push_back(FormatProblem(p));
  }
  if (!errors.empty()) throw LevelsRefused(std::move(errors));
  LevelFileFolder level(levelFile);
  // The level file's own folder goes first, so its fases.txt is found ahead of one in the folders.
  Folders lookup = {level.dir()};
  lookup.insert(lookup.end(), folders.begin(), folders.end());
  LevelPictures out;
  const int code = RunOnPc(lookup, [&] {
    const LevelFile file = ReadLevelFile();
    Sprite* bricks[kBrickKinds] = {};
    LoadBrickSprites(bricks);
    ScreenBuffer* playfield = nullptr;
    LoadImage("juego.dib", 0, playfield);
    LoadPalette("trompe.pal", 0);
    out.palette = CurrentPalette;
    ScreenBuffer* frame = AllocateScreenBuffer();
    for (const Level& l : file.levels) {
      // A fresh playfield for each level keeps the wall and texts of the one before out of its
      // frame.
      CopyBuffer(playfield, frame);
      DrawWall(l.grid, bricks, frame);
      DrawLevelTexts(l.number.View(), l.name.View(), frame);
      auto& picture = out.frames.emplace_back();
      std::copy_n(frame->pixel, picture.size(), picture.begin());
    }
    FreeImage(frame);
    FreeImage(playfield);
    FreeBrickSprites(bricks);
  });
  if (code != 0) {
    throw std::runtime_error("the game cannot read its files for the levels (run-time error " +
                             std::to_string(code) + "); `trompelino-tool check` tells more");
  }
  // WriteLevelSheet counts on at least one frame: with none, its width would come out as -4.
  if (out.frames.empty()) throw std::runtime_error(levelFile.string() + ": holds no level");
  return out;
}

void WriteLevelSheet(const LevelPictures& levels, const fs::path& out) {
  const int count = static_cast<int>(levels.frames.size());
  // Five levels give 3 columns and 2 rows, a sheet of 968 by 404; one or two levels make it
  // narrower.
  const int columns = std::min(count, kColumns), rows = (count + kColumns - 1) / kColumns;
  IndexedPicture sheet;
  sheet.width = columns * kWidth + (columns - 1) * kGap;
  sheet.height = rows * kHeight + (rows - 1) * kGap;
  // Index 0 fills the gaps and the unused places of the last row.
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height), 0);
  sheet.palette = levels.palette;
  for (int n = 0; n < count; ++n) {
    // n = 4 is the second column of the second row: left 324, top 204.
    const int left = n % kColumns * (kWidth + kGap), top = n / kColumns * (kHeight + kGap);
    for (int y = 0; y < kHeight; ++y) {
      std::copy_n(levels.frames[static_cast<size_t>(n)].begin() + y * kWidth, kWidth,
                  sheet.pixels.begin() + (top + y) * sheet.width + left);
    }
  }
  WriteIndexedPng(out.string(), sheet);
}

}  // namespace tool
