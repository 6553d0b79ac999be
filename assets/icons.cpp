#include "icons.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "host/shared/png.h"

namespace assets {
namespace {

using Bytes = std::vector<uint8_t>;

// The icon is drawn once on a 32 x 32 grid of palette indices (0 is transparent) and scaled.
constexpr int kGrid = 32;

struct Grid {
  uint8_t index[kGrid][kGrid] = {};

  // The sprite's pixels from its column `from`, `columns` wide, with its top left at (x, y).
  void Sprite(const Bytes& s, int x, int y, int from = 0, int columns = 0) {
    const int w = s[0], h = s[1];
    if (columns == 0) columns = w;
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < columns; ++c) {
        const uint8_t v = s[2 + static_cast<size_t>(from + c + w * r)];
        if (v != 0 && x + c >= 0 && x + c < kGrid && y + r >= 0 && y + r < kGrid) {
          index[y + r][x + c] = v;
        }
      }
    }
  }
};

}  // namespace

void WriteIcons(const std::filesystem::path& dir, const std::vector<DataFile>& list) {
  std::map<std::string, Bytes> files;
  for (const DataFile& f : list) files[f.name] = f.bytes;
  const Bytes& palette = files.at("Trompe.pal");

  // Two rows of bricks, the ball under them and the middle of the paddle at the bottom.
  Grid grid;
  grid.Sprite(files.at("Rojo.spr"), 0, 1);
  grid.Sprite(files.at("Azul.spr"), 16, 1);
  grid.Sprite(files.at("Verde.spr"), 0, 9);
  grid.Sprite(files.at("Amarillo.spr"), 16, 9);
  grid.Sprite(files.at("Bola.spr"), 11, 16);
  const Bytes& paddle = files.at("Pala.spr");
  grid.Sprite(paddle, 2, 25, (paddle[0] - 28) / 2, 28);

  for (const int size : kIconSizes) {
    Bytes rgba(static_cast<size_t>(size * size * 4), 0);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint8_t v = grid.index[y * kGrid / size][x * kGrid / size];
        if (v == 0) continue;
        uint8_t* p = &rgba[static_cast<size_t>((x + y * size) * 4)];
        for (int k = 0; k < 3; ++k) {
          p[k] = static_cast<uint8_t>(palette[v * 3u + static_cast<unsigned>(k)] * 255 / 63);
        }
        p[3] = 255;
      }
    }
    const std::string side = std::to_string(size);
    const std::filesystem::path folder = dir / (side + "x" + side) / "apps";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "trompelino.png").string();
    if (!host::WritePngFile(path, {.width = size,
                                   .height = size,
                                   .kind = host::PngPixels::Rgba,
                                   .pixels = rgba.data()})) {
      throw std::runtime_error("cannot write " + path);
    }
  }
}

}  // namespace assets
