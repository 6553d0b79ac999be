/*
 * Turns the generated data files into PNG pictures. WritePreview indexes the files by name, then
 * writes one PNG per .dib, one sheet of the .spr sprites and one specimen of the fonts. Indexed
 * pixels go through Screen or straight into Image, whose Set looks them up in a palette, and
 * WritePng passes the RGB bytes to the host's writer.
 */
#include "preview.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fonts.h"
#include "host/shared/png.h"

namespace assets {
namespace {

using Bytes = std::vector<uint8_t>;

struct Image {
  int width, height;
  std::vector<uint8_t> rgb;
  Image(int w, int h, uint8_t r, uint8_t g, uint8_t b)
      : width(w), height(h), rgb(static_cast<size_t>(w * h * 3)) {
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
  }
  // Palette bytes run from 0 to 63 and are scaled to 0 to 255: 63 gives 255 and 32 gives 8160 / 63
  // = 129. Points outside the image are ignored.
  void Set(int x, int y, const Bytes& pal, uint8_t index) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    for (int k = 0; k < 3; ++k)
      rgb[static_cast<size_t>((x + y * width) * 3 + k)] =
          static_cast<uint8_t>(pal[index * 3u + static_cast<unsigned>(k)] * 255 / 63);
  }
};

void WritePng(const std::filesystem::path& path, const Image& img) {
  if (!host::WritePngFile(path.string(), {.width = img.width,
                                          .height = img.height,
                                          .kind = host::PngPixels::Rgb,
                                          .pixels = img.rgb.data()})) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

// A 320 x 200 picture, with the fonts' glyphs drawn over it for their specimen sheet.
struct Screen {
  Bytes pixels;
  const std::map<std::string, Bytes>* files;

  // The data at offset at is a width byte, a height byte and then one index per pixel, row by row.
  // Index 0 is transparent and leaves the screen as it was.
  void Sprite(int x, int y, const Bytes& s, size_t at = 0) {
    const int w = s[at], h = s[at + 1];
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        const uint8_t v = s[at + 2 + static_cast<size_t>(c + w * r)];
        if (v && x + c >= 0 && x + c < 320 && y + r >= 0 && y + r < 200)
          pixels[static_cast<size_t>(x + c + 320 * (y + r))] = v;
      }
  }
  void Text(int x, int y, int font, std::string_view text) {
    const char* file = font == 1 ? "fuentep.fnt" : font == 2 ? "fuenteg.fnt" : "fuentemp.fnt";
    // Each glyph is a small sprite with its own two size bytes, stored at a fixed stride: glyph 3
    // of font 3 starts at byte 3 * 44 = 132. A wrong stride would make Sprite take its width and
    // height from the middle of a glyph.
    const size_t record = font == 1 ? 212 : font == 2 ? 326 : 44;
    const int advance = font == 1 ? 14 : font == 2 ? 18 : 7;
    for (const char ch : text) {
      const size_t glyph =
          kGlyphOrder.find(ch) == std::string_view::npos ? 36 : kGlyphOrder.find(ch);
      Sprite(x, y, files->at(file), glyph * record);
      x += advance;
    }
  }
  Image Show(const Bytes& pal, int scale) const {
    Image img(320 * scale, 200 * scale, 0, 0, 0);
    // Each source pixel becomes a scale x scale block: at scale 2, output pixel (5, 3) reads index
    // 2 + 320 * 1 = 322.
    for (int y = 0; y < 200 * scale; ++y)
      for (int x = 0; x < 320 * scale; ++x)
        img.Set(x, y, pal, pixels[static_cast<size_t>(x / scale + 320 * (y / scale))]);
    return img;
  }
};

}  // namespace

void WritePreview(const std::filesystem::path& dir, const std::vector<DataFile>& list) {
  std::filesystem::create_directories(dir);
  std::map<std::string, Bytes> files;
  for (const DataFile& f : list) files[f.name] = f.bytes;
  const Bytes& trompe = files.at("Trompe.pal");
  for (const auto& [name, bytes] : files) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".dib") continue;
    const std::string stem = name.substr(0, name.size() - 4);
    // A picture is shown through the palette that shares its stem, if there is one, and otherwise
    // through Trompe.pal.
    const auto own = files.find(stem + ".pal");
    Screen s{bytes, &files};
    WritePng(dir / (stem + ".png"), s.Show(own != files.end() ? own->second : trompe, 2));
  }

  // Every sprite on a chequer, three times its size, so transparency shows.
  Image sheet(960, 760, 0, 0, 0);
  int x = 4, y = 4, row = 0;
  for (const DataFile& f : list) {
    if (f.name.size() < 4 || f.name.substr(f.name.size() - 4) != ".spr") continue;
    const int w = f.bytes[0], h = f.bytes[1];
    // A sprite that would pass x 956 starts a new line, 6 pixels below the tallest one so far. One
    // 32 wide takes 96 pixels, so it still fits at x 860.
    if (x + w * 3 > 956) x = 4, y += row + 6, row = 0;
    for (int py = 0; py < h * 3; ++py)
      for (int px = 0; px < w * 3; ++px) {
        const uint8_t v = f.bytes[2 + static_cast<size_t>(px / 3 + w * (py / 3))];
        if (v) {
          sheet.Set(x + px, y + py, trompe, v);
        } else {
          const uint8_t g = ((px / 6 + py / 6) % 2) ? 200 : 150;
          const size_t at = static_cast<size_t>((x + px + (y + py) * 960) * 3);
          sheet.rgb[at] = g, sheet.rgb[at + 1] = 90, sheet.rgb[at + 2] = g;
        }
      }
    x += w * 3 + 6;
    row = std::max(row, h * 3);
  }
  WritePng(dir / "sprites.png", sheet);

  // The three fonts' glyphs over the information background.
  Screen fonts{files.at("fondo.dib"), &files};
  fonts.Text(8, 8, 1, "0123456789 ABCDEFGHIJ");
  fonts.Text(8, 26, 1, "KLMNOPQRSTUVWXYZ .,");
  fonts.Text(8, 48, 2, "0123456789 ABCDEFG");
  fonts.Text(8, 70, 2, "HIJKLMNOPQRSTUVWXYZ");
  fonts.Text(8, 92, 2, " .,");
  fonts.Text(15, 120, 3, "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ .,");
  fonts.Text(15, 130, 3, "EL VELOZ MURCIELAGO COMIA FELIZ CARDILLO,");
  fonts.Text(15, 140, 3, "Y KIWI. LA CIGUENA TOCABA EL SAXOFON.");
  WritePng(dir / "fonts.png", fonts.Show(trompe, 3));
}

}  // namespace assets
