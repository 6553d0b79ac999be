#include "tool/import.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/display.h"
#include "tool/catalogue.h"
#include "tool/font_sheet.h"
#include "tool/gamefiles.h"
#include "tool/png_file.h"
#include "tool/records_text.h"

namespace fs = std::filesystem;

namespace tool {
namespace {

// The data file an exported file stands for; nullptr for any other file and a font's index.
const DataFileInfo* SourceOf(const std::string& file) {
  for (const DataFileInfo& f : DataFiles()) {
    if (SameName(ExportedName(f), file)) return &f;
  }
  return nullptr;
}

Palette PaletteOfPng(const PngPixels& png, const std::string& file) {
  if (!png.indexed)
    throw std::runtime_error(file + ": is no indexed PNG, and its palette is needed");
  Palette p{};
  for (size_t k = 0; k < png.rgb.size() && k < sizeof p.value; ++k) {
    p.value[k] = DacValue(png.rgb[k]);
  }
  return p;
}

std::string Colour(const uint8_t* rgba) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgba[0], rgba[1], rgba[2]);
  return text;
}

// The palette index of every pixel. Sprites and glyphs (zero transparent) take 0 for a clear
// pixel, and never 0 for a visible one, since the game does not draw 0.
std::vector<uint8_t> FitToPalette(const PngPixels& png, const Palette& palette,
                                  bool zeroTransparent, const std::string& file,
                                  std::string_view paletteName) {
  uint8_t colours[768];
  for (size_t k = 0; k < sizeof colours; ++k) colours[k] = host::ExpandDac(palette.value[k]);
  const size_t count = static_cast<size_t>(png.width) * static_cast<size_t>(png.height);
  std::vector<uint8_t> indices(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* rgba = png.rgba.data() + 4 * i;
    const auto fail = [&](const std::string& what) {
      throw std::runtime_error(file + ": pixel (" +
                               std::to_string(i % static_cast<size_t>(png.width)) + ", " +
                               std::to_string(i / static_cast<size_t>(png.width)) + ") " + what);
    };
    if (zeroTransparent && rgba[3] == 0) {
      indices[i] = 0;
      continue;
    }
    if (rgba[3] != 0xFF) fail("is partly transparent; the game's pixels are opaque or clear");
    if (png.indexed) {
      const size_t index = png.indices[i];
      if (3 * index + 2 < png.rgb.size() && std::equal(rgba, rgba + 3, colours + 3 * index) &&
          !(zeroTransparent && index == 0)) {
        indices[i] = static_cast<uint8_t>(index);
        continue;
      }
    }
    size_t entry = zeroTransparent ? 1 : 0;
    while (entry < 256 && !std::equal(rgba, rgba + 3, colours + 3 * entry)) ++entry;
    if (entry == 256) {
      fail("is " + Colour(rgba) + ", a colour " + std::string(paletteName) + " does not have" +
           (zeroTransparent ? " (its entry 0 is clear)" : ""));
    }
    indices[i] = static_cast<uint8_t>(entry);
  }
  return indices;
}

void CheckSpriteSize(const DataFileInfo& f, const PngPixels& png, const std::string& file) {
  const std::string size = std::to_string(png.width) + " x " + std::to_string(png.height);
  const std::string wanted = std::to_string(f.width) + " x " + std::to_string(f.height);
  if (f.exact && (png.width != f.width || png.height != f.height)) {
    throw std::runtime_error(file + ": is " + size + "; the game's positions assume " + wanted);
  }
  if (png.width > f.width || png.height > f.height) {
    throw std::runtime_error(file + ": is " + size + "; where the game draws it, " + wanted +
                             " is the most that fits");
  }
}

class Importer {
 public:
  Importer(fs::path srcDir, fs::path data, fs::path below, std::ostream& log)
      : srcDir_(std::move(srcDir)), data_(std::move(data)), below_(std::move(below)), log_(log) {}

  void Import(const DataFileInfo& f, const fs::path& path) {
    const std::string file = path.filename().string();
    switch (f.kind) {
      case Kind::Levels:
        Write(f.name, ReadHostFile(path));
        break;
      case Kind::Records: {
        const std::vector<uint8_t> text = ReadHostFile(path);
        Write(f.name, RecordsFile({text.begin(), text.end()}, file));
        break;
      }
      case Kind::Palette:
        Write(f.name, Bytes(PaletteOfPng(ReadPng(path.string()), file)));
        break;
      case Kind::Picture: {
        const PngPixels png = ReadPng(path.string());
        if (png.width != 320 || png.height != 200) {
          throw std::runtime_error(file + ": is " + std::to_string(png.width) + " x " +
                                   std::to_string(png.height) + "; a picture is 320 x 200");
        }
        const DataFileInfo* own = FindDataFile(f.palette);
        if (own != nullptr && PictureCarrying(*own) == &f) {
          // Its colours are its palette: the indices stand as they are.
          const Palette p = PaletteOfPng(png, file);
          Write(f.palette, Bytes(p));
          Write(f.name, png.indices);
        } else {
          Write(f.name, FitToPalette(png, PaletteFor(f.palette), false, file, f.palette));
        }
        break;
      }
      case Kind::Sprite: {
        const PngPixels png = ReadPng(path.string());
        CheckSpriteSize(f, png, file);
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(png.width),
                                      static_cast<uint8_t>(png.height)};
        const std::vector<uint8_t> pixels =
            FitToPalette(png, PaletteFor(f.palette), true, file, f.palette);
        bytes.insert(bytes.end(), pixels.begin(), pixels.end());
        Write(f.name, bytes);
        break;
      }
      case Kind::Font: {
        const PngPixels png = ReadPng(path.string());
        const std::vector<uint8_t> pixels =
            FitToPalette(png, PaletteFor(f.palette), true, file, f.palette);
        const std::string indexName = std::string(f.name) + ".txt";
        const fs::path indexPath = srcDir_ / indexName;
        const std::vector<uint8_t> index = ReadHostFile(indexPath);
        Write(f.name, FontFile(CutFontSheet(pixels, png.width, png.height,
                                            {index.begin(), index.end()}, indexName, f),
                               f));
        break;
      }
    }
  }

 private:
  static std::vector<uint8_t> Bytes(const Palette& p) {
    return {p.value, p.value + sizeof p.value};
  }

  // A palette from the export (its own picture, or the picture carrying it), else the data
  // file in data or in the standard data.
  const Palette& PaletteFor(std::string_view name) {
    const std::string key(name);
    if (const auto it = palettes_.find(key); it != palettes_.end()) return it->second;
    const DataFileInfo* info = FindDataFile(name);
    std::vector<std::string> pictures = {ExportedName(*info)};
    if (const DataFileInfo* picture = PictureCarrying(*info)) {
      pictures.push_back(ExportedName(*picture));
    }
    for (const std::string& png : pictures) {
      if (const std::string found = FindInFolder(srcDir_, png); !found.empty()) {
        return palettes_[key] = PaletteOfPng(ReadPng((srcDir_ / found).string()), found);
      }
    }
    for (const fs::path& dir : {data_, below_}) {
      if (dir.empty()) continue;
      if (const std::string found = FindInFolder(dir, name); !found.empty()) {
        const std::vector<uint8_t> bytes = ReadHostFile(dir / found);
        if (bytes.size() < 768) throw std::runtime_error(found + ": shorter than a palette");
        Palette p{};
        std::copy_n(bytes.begin(), 768, p.value);
        return palettes_[key] = p;
      }
    }
    throw std::runtime_error(key + " is needed for the colours, and it is not found");
  }

  void Write(std::string_view name, const std::vector<uint8_t>& bytes) {
    // A file of the game already there keeps its name, whatever its case.
    std::string target = FindInFolder(data_, name);
    if (target.empty()) target = name;
    WriteHostFile(data_ / target, bytes);
    log_ << target << '\n';
  }

  fs::path srcDir_, data_, below_;
  std::map<std::string, Palette> palettes_;
  std::ostream& log_;
};

}  // namespace

void ImportData(const fs::path& src, const fs::path& data, const fs::path& below, std::ostream& log,
                std::ostream& warnings) {
  std::vector<fs::path> files;
  fs::path srcDir = src;
  std::error_code ec;
  if (fs::is_directory(src)) {
    for (const auto& entry : fs::directory_iterator(src, ec)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
  } else if (fs::is_regular_file(src)) {
    files.push_back(src);
    srcDir = src.parent_path().empty() ? fs::path(".") : src.parent_path();
  } else {
    throw std::runtime_error(src.string() + ": no such file or folder");
  }
  fs::create_directories(data, ec);
  if (ec) throw std::runtime_error(data.string() + ": cannot be made: " + ec.message());
  Importer importer(srcDir, data, below, log);
  for (const fs::path& path : files) {
    const std::string name = path.filename().string();
    if (const DataFileInfo* f = SourceOf(name)) {
      importer.Import(*f, path);
    } else if (const DataFileInfo* font = FindDataFile(path.stem().string());
               !(font != nullptr && font->kind == Kind::Font && path.extension() == ".txt")) {
      if (srcDir != src) throw std::runtime_error(name + ": stands for no file the game reads");
      warnings << name << ": warning: skipped, it stands for no file the game reads\n";
    }
  }
}

}  // namespace tool
