#include "tool/level_sheet.h"

#include <algorithm>
#include <stdexcept>

#include "game/wall.h"
#include "graphics/pictures.h"
#include "tool/level_reading.h"
#include "tool/png_file.h"

namespace fs = std::filesystem;

namespace tool {
namespace {

constexpr int kColumns = 3, kGap = 4, kWidth = 320, kHeight = 200;

// A folder of its own in which the level file is "fases.txt", as the game opens it.
class LevelFolder {
 public:
  explicit LevelFolder(const fs::path& levelFile) {
    std::string pattern = (fs::temp_directory_path() / "trompelino-levels-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a work folder");
    dir_ = pattern;
    try {
      WriteHostFile(dir_ / "fases.txt", ReadHostFile(levelFile));
    } catch (...) {
      // A level file that cannot be read leaves no folder behind either.
      std::error_code ec;
      fs::remove_all(dir_, ec);
      throw;
    }
  }
  ~LevelFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  LevelFolder(const LevelFolder&) = delete;
  LevelFolder& operator=(const LevelFolder&) = delete;
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

}  // namespace

LevelPictures DrawLevels(const fs::path& levelFile, const Folders& folders) {
  LevelFolder level(levelFile);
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
  if (out.frames.empty()) throw std::runtime_error(levelFile.string() + ": holds no level");
  return out;
}

void WriteLevelSheet(const LevelPictures& levels, const fs::path& out) {
  const int count = static_cast<int>(levels.frames.size());
  const int columns = std::min(count, kColumns), rows = (count + kColumns - 1) / kColumns;
  IndexedPicture sheet;
  sheet.width = columns * kWidth + (columns - 1) * kGap;
  sheet.height = rows * kHeight + (rows - 1) * kGap;
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height), 0);
  sheet.palette = levels.palette;
  for (int n = 0; n < count; ++n) {
    const int left = n % kColumns * (kWidth + kGap), top = n / kColumns * (kHeight + kGap);
    for (int y = 0; y < kHeight; ++y) {
      std::copy_n(levels.frames[static_cast<size_t>(n)].begin() + y * kWidth, kWidth,
                  sheet.pixels.begin() + (top + y) * sheet.width + left);
    }
  }
  WriteIndexedPng(out.string(), sheet);
}

}  // namespace tool
