/*
 * Turns the data files of one folder into PNGs and text, reading them with the game's own loaders.
 * ExportData checks the folders, then walks the catalogue inside RunOnPc and hands each file it
 * finds to an Exporter, which picks a conversion by the file's kind. Picture kinds end in an
 * IndexedPicture whose colours are copied from CurrentPalette, a global that the next LoadPalette
 * replaces, so each conversion loads its palette just before copying it. A run-time error of the
 * game's code ends the walk and becomes an exception.
 */
#include "tool/export.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "graphics/pictures.h"
#include "tool/catalogue.h"
#include "tool/font_sheet.h"
#include "tool/gamefiles.h"
#include "tool/png_file.h"
#include "tool/records_text.h"

namespace fs = std::filesystem;

namespace tool {
namespace {

// A palette's own picture: 16 x 16 squares of 8 pixels, entry 0 at the top left.
constexpr int kSwatch = 8;

// Each pixel's index follows from the square it lies in: the pixel at x 20, y 9 is in column 2 of
// row 1, so it gets entry 1 * 16 + 2 = 18. The last square gives 255, the most a byte holds.
IndexedPicture PaletteSwatch() {
  IndexedPicture p;
  p.width = p.height = 16 * kSwatch;
  p.pixels.resize(static_cast<size_t>(p.width * p.height));
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      p.pixels[static_cast<size_t>(y * p.width + x)] =
          static_cast<uint8_t>(y / kSwatch * 16 + x / kSwatch);
    }
  }
  return p;
}

// A sprite record is a width byte, a height byte and then the pixels, so a 5 x 7 glyph has its 35
// pixels from byte 2 on. They are copied out before FreeSprite gives the record back.
Glyph GlyphAt(std::string_view font, int32_t offset) {
  Sprite* sprite = nullptr;
  LoadSprite(font, offset, sprite);
  Glyph g{sprite[0], sprite[1], {}};
  g.pixels.assign(sprite + 2, sprite + 2 + g.width * g.height);
  FreeSprite(sprite);
  return g;
}

// Works only inside RunOnPc, since the loaders and ReadWholeFile open names through the emulated
// PC's folders. data_ serves just to ask which pictures the exported folder itself holds.
class Exporter {
 public:
  Exporter(const fs::path& data, const fs::path& out, std::ostream& log)
      : data_(data), out_(out), log_(log) {}

  void Export(const DataFileInfo& f) {
    switch (f.kind) {
      case Kind::Picture:
        ExportPicture(f);
        break;
      case Kind::Palette:
        // The PNG of the picture carrying this palette already holds its colours. The palette gets
        // a PNG of its own only when no picture carries it or data lacks that picture.
        if (const DataFileInfo* picture = PictureCarrying(f);
            picture == nullptr || FindInFolder(data_, picture->name).empty()) {
          ExportPalette(f);
        }
        break;
      case Kind::Sprite:
        ExportSprite(f);
        break;
      case Kind::Font:
        ExportFont(f);
        break;
      case Kind::Levels:
        Text(f, Whole(f));
        break;
      case Kind::Records:
        Text(f, Bytes(RecordsText(Whole(f))));
        break;
    }
  }

 private:
  static std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

  static std::vector<uint8_t> Whole(const DataFileInfo& f) {
    std::vector<uint8_t> bytes;
    ReadWholeFile(f.name, bytes);
    return bytes;
  }

  void Png(const DataFileInfo& f, const IndexedPicture& p, std::string_view palette) {
    const fs::path path = out_ / ExportedName(f);
    WriteIndexedPng(path.string(), p);
    log_ << ExportedName(f) << ": " << f.name << " in " << palette << '\n';
  }

  void Text(const DataFileInfo& f, const std::vector<uint8_t>& bytes) {
    const fs::path path = out_ / ExportedName(f);
    WriteHostFile(path, bytes);
    log_ << ExportedName(f) << ": " << f.name << '\n';
  }

  void ExportPicture(const DataFileInfo& f) {
    IndexedPicture p;
    ScreenBuffer* buffer = nullptr;
    LoadImage(f.name, 0, buffer);
    p.width = 320;
    p.height = 200;
    p.pixels.assign(buffer->pixel, buffer->pixel + sizeof buffer->pixel);
    FreeImage(buffer);
    LoadPalette(f.palette, 0);
    p.palette = CurrentPalette;
    Png(f, p, f.palette);
  }

  void ExportPalette(const DataFileInfo& f) {
    IndexedPicture p = PaletteSwatch();
    LoadPalette(f.name, 0);
    p.palette = CurrentPalette;
    Png(f, p, f.name);
  }

  void ExportSprite(const DataFileInfo& f) {
    const Glyph g = GlyphAt(f.name, 0);
    IndexedPicture p{g.width, g.height, g.pixels, {}, true};
    LoadPalette(f.palette, 0);
    p.palette = CurrentPalette;
    Png(f, p, f.palette);
  }

  void ExportFont(const DataFileInfo& f) {
    std::vector<Glyph> glyphs;
    // For a font, f.width is the size of a glyph's record in bytes, not a width in pixels: with
    // records of 102 bytes, glyph 3 starts at offset 306.
    for (int32_t n = 0; n < kGlyphCount; ++n) glyphs.push_back(GlyphAt(f.name, n * f.width));
    IndexedPicture sheet;
    std::string index;
    MakeFontSheet(glyphs, sheet, index, f);
    LoadPalette(f.palette, 0);
    sheet.palette = CurrentPalette;
    Png(f, sheet, f.palette);
    // Import looks for the index under this same name, the data file's own plus ".txt", so the two
    // must change together.
    WriteHostFile(out_ / (std::string(f.name) + ".txt"), Bytes(index));
  }

  fs::path data_, out_;
  std::ostream& log_;
};

}  // namespace

void ExportData(const fs::path& data, const fs::path& below, const fs::path& out,
                std::ostream& log) {
  // FindInFolder finds nothing in a missing folder and raises no error, so without this check a
  // mistyped path would look like an export of no files.
  if (!fs::is_directory(data)) throw std::runtime_error(data.string() + ": no such folder");
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) throw std::runtime_error(out.string() + ": cannot be made: " + ec.message());
  Folders lookup = {data};
  if (!below.empty()) lookup.push_back(below);
  Exporter exporter(data, out, log);
  // Lives outside the callback because RunOnPc returns only a code; this still names the file
  // being exported when the game's code ended.
  std::string current;
  const int code = RunOnPc(lookup, [&] {
    for (const DataFileInfo& f : DataFiles()) {
      // The lookup also reaches into below, so this test keeps the standard data's files from
      // being exported as if they were data's.
      if (FindInFolder(data, f.name).empty()) continue;
      current = f.name;
      exporter.Export(f);
    }
  });
  // Files written before the failing one stay in out.
  if (code != 0) {
    throw std::runtime_error(current +
                             ": the game cannot read it, or a palette it needs (run-time error " +
                             std::to_string(code) + "); `trompelino-tool check` tells more");
  }
}

}  // namespace tool
