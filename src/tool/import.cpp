#include "tool/import.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/disk/file_writes.h"
#include "host/shared/picture.h"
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

// A palette's own picture (export's 16 x 16 squares of 8 pixels): an indexed PNG gives its
// palette; one of plain colours, the colour of each square.
Palette PaletteOfSwatch(const PngPixels& png, const std::string& file) {
  if (png.indexed) return PaletteOfPng(png, file);
  constexpr int kSquare = 8;
  if (png.width != 16 * kSquare || png.height != 16 * kSquare) {
    throw std::runtime_error(file + ": is " + std::to_string(png.width) + " x " +
                             std::to_string(png.height) +
                             "; a palette's picture is 128 x 128, 16 x 16 squares of its colours");
  }
  Palette p{};
  for (int entry = 0; entry < 256; ++entry) {
    const int left = entry % 16 * kSquare, top = entry / 16 * kSquare;
    const auto at = [&](int x, int y) {
      return png.rgba.data() + 4 * static_cast<size_t>(y * png.width + x);
    };
    for (int y = top; y < top + kSquare; ++y) {
      for (int x = left; x < left + kSquare; ++x) {
        if (!std::equal(at(x, y), at(x, y) + 4, at(left, top))) {
          throw std::runtime_error(file + ": the square of colour " + std::to_string(entry) +
                                   " is not of one colour (pixel (" + std::to_string(x) + ", " +
                                   std::to_string(y) +
                                   ")); a palette's picture is 16 x 16 "
                                   "squares of 8 pixels, each of one colour");
        }
      }
    }
    for (int c = 0; c < 3; ++c) p.value[3 * entry + c] = DacValue(at(left, top)[c]);
  }
  return p;
}

std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string Colour(const uint8_t* rgba) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgba[0], rgba[1], rgba[2]);
  return text;
}

// The palette index of every pixel. Sprites and glyphs (zero transparent) take 0 for a clear
// pixel, and never 0 for a visible one, since the game does not draw 0. A picture with colours
// the palette lacks is refused with the first such pixel and how many more there are, so that one
// run tells the whole of what to mend.
std::vector<uint8_t> FitToPalette(const PngPixels& png, const Palette& palette,
                                  bool zeroTransparent, const std::string& file,
                                  std::string_view paletteName) {
  uint8_t colours[768];
  for (size_t k = 0; k < sizeof colours; ++k) colours[k] = host::ExpandDac(palette.value[k]);
  const size_t count = static_cast<size_t>(png.width) * static_cast<size_t>(png.height);
  std::vector<uint8_t> indices(count);
  std::string first;
  size_t badPixels = 0;
  std::set<uint32_t> badColours;
  const auto bad = [&](size_t i, const std::string& what, uint32_t colour) {
    if (first.empty()) {
      first = file + ": pixel (" + std::to_string(i % static_cast<size_t>(png.width)) + ", " +
              std::to_string(i / static_cast<size_t>(png.width)) + ") " + what;
    }
    ++badPixels;
    badColours.insert(colour);
  };
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* rgba = png.rgba.data() + 4 * i;
    if (zeroTransparent && rgba[3] == 0) {
      indices[i] = 0;
      continue;
    }
    const uint32_t colour =
        static_cast<uint32_t>(rgba[0] << 24 | rgba[1] << 16 | rgba[2] << 8) | rgba[3];
    if (rgba[3] != 0xFF) {
      bad(i, "is partly transparent; the game's pixels are opaque or clear", colour);
      continue;
    }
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
      bad(i,
          "is " + Colour(rgba) + ", a colour " + std::string(paletteName) + " does not have" +
              (zeroTransparent ? " (its entry 0 is clear)" : ""),
          colour);
      continue;
    }
    indices[i] = static_cast<uint8_t>(entry);
  }
  if (badPixels > 1) {
    first += "; " + std::to_string(badPixels) + " pixels in all, of " +
             std::to_string(badColours.size()) + (badColours.size() == 1 ? " colour" : " colours");
  }
  if (!first.empty()) throw std::runtime_error(first);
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

// A data file import is to write, and the exported file it comes from.
struct Output {
  std::string name;  // as the game opens it
  std::vector<uint8_t> bytes;
  std::string from;
};

class Importer {
 public:
  Importer(fs::path srcDir, fs::path data, fs::path below)
      : srcDir_(std::move(srcDir)), data_(std::move(data)), below_(std::move(below)) {}

  // The data files the exported file at path makes (a picture with a palette of its own makes
  // two). Throws std::runtime_error naming the file when it cannot be made into them.
  std::vector<Output> Read(const DataFileInfo& f, const fs::path& path) {
    const std::string file = path.filename().string();
    std::vector<Output> out;
    const auto make = [&](std::string_view name, std::vector<uint8_t> bytes) {
      out.push_back({std::string(name), std::move(bytes), file});
    };
    switch (f.kind) {
      case Kind::Levels:
        make(f.name, ReadHostFile(path));
        break;
      case Kind::Records: {
        const std::vector<uint8_t> text = ReadHostFile(path);
        make(f.name, RecordsFile({text.begin(), text.end()}, file));
        break;
      }
      case Kind::Palette:
        make(f.name, Bytes(PaletteOfSwatch(ReadPng(path.string()), file)));
        break;
      case Kind::Picture: {
        const PngPixels png = ReadPng(path.string());
        if (png.width != 320 || png.height != 200) {
          throw std::runtime_error(file + ": is " + std::to_string(png.width) + " x " +
                                   std::to_string(png.height) + "; a picture is 320 x 200");
        }
        const DataFileInfo* own = FindDataFile(f.palette);
        if (own != nullptr && PictureCarrying(*own) == &f && png.indexed) {
          // Its colours are its palette: the indices stand as they are.
          make(f.palette, Bytes(PaletteOfPng(png, file)));
          make(f.name, png.indices);
        } else if (own != nullptr && PictureCarrying(*own) == &f) {
          // Plain colours bring no palette: they are taken in the one the picture has now.
          try {
            make(f.name, FitToPalette(png, PaletteFor(f.palette), false, file, f.palette));
          } catch (const std::runtime_error& e) {
            throw std::runtime_error(std::string(e.what()) +
                                     "; new colours come only with an indexed PNG (256 colours), "
                                     "whose palette becomes " +
                                     std::string(f.palette));
          }
        } else {
          make(f.name, FitToPalette(png, PaletteFor(f.palette), false, file, f.palette));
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
        make(f.name, std::move(bytes));
        break;
      }
      case Kind::Font: {
        const PngPixels png = ReadPng(path.string());
        const std::vector<uint8_t> pixels =
            FitToPalette(png, PaletteFor(f.palette), true, file, f.palette);
        const std::string indexName = std::string(f.name) + ".txt";
        const fs::path indexPath = srcDir_ / indexName;
        const std::vector<uint8_t> index = ReadHostFile(indexPath);
        make(f.name, FontFile(CutFontSheet(pixels, png.width, png.height,
                                           {index.begin(), index.end()}, indexName, f),
                              f));
        break;
      }
    }
    return out;
  }

 private:
  static std::vector<uint8_t> Bytes(const Palette& p) {
    return {p.value, p.value + sizeof p.value};
  }

  // A palette from the export (its own picture, or the indexed picture carrying it), else the
  // data file in data or in the standard data.
  const Palette& PaletteFor(std::string_view name) {
    const std::string key(name);
    if (const auto it = palettes_.find(key); it != palettes_.end()) return it->second;
    const DataFileInfo* info = FindDataFile(name);
    if (const std::string found = FindInFolder(srcDir_, ExportedName(*info)); !found.empty()) {
      return palettes_[key] = PaletteOfSwatch(ReadPng((srcDir_ / found).string()), found);
    }
    if (const DataFileInfo* picture = PictureCarrying(*info)) {
      if (const std::string found = FindInFolder(srcDir_, ExportedName(*picture)); !found.empty()) {
        // A picture saved as plain colours carries no palette.
        if (const PngPixels png = ReadPng((srcDir_ / found).string()); png.indexed) {
          return palettes_[key] = PaletteOfPng(png, found);
        }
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

  fs::path srcDir_, data_, below_;
  std::map<std::string, Palette> palettes_;
};

// Where an output goes in data: a file of the game already there keeps its name, whatever its
// case.
fs::path Target(const fs::path& data, std::string_view name) {
  std::string target = FindInFolder(data, name);
  return data / (target.empty() ? std::string(name) : target);
}

}  // namespace

ImportProblems::ImportProblems(std::vector<std::string> found)
    : Problems(found, "nothing is imported: " + Count(found.size(), "problem") + " to mend first") {
}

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
  // Every file is read and made into its data first: one bad file leaves data as it was, and
  // every problem is told at once.
  Importer importer(srcDir, data, below);
  std::vector<Output> outputs;
  std::vector<std::string> problems;
  for (const fs::path& path : files) {
    const std::string name = path.filename().string();
    if (const DataFileInfo* f = SourceOf(name)) {
      try {
        for (Output& o : importer.Read(*f, path)) outputs.push_back(std::move(o));
      } catch (const std::runtime_error& e) {
        problems.push_back(e.what());
      }
    } else if (const DataFileInfo* font = FindDataFile(path.stem().string());
               !(font != nullptr && font->kind == Kind::Font && path.extension() == ".txt")) {
      if (srcDir != src) {
        problems.push_back(name + ": stands for no file the game reads");
        continue;
      }
      warnings << name << ": warning: skipped, it stands for no file the game reads\n";
    }
  }
  std::map<std::string, const Output*> made;
  for (const Output& o : outputs) {
    const auto [it, added] = made.emplace(Lower(o.name), &o);
    if (!added) {
      problems.push_back(o.from + ": makes " + o.name + ", as " + it->second->from +
                         " does; keep one of them");
    }
    // What would stop the write later is told now, before anything is written.
    const fs::path target = Target(data, o.name);
    const fs::file_status status = fs::symlink_status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      problems.push_back(target.string() + ": cannot be written: " +
                         host::WriteProblem(fs::is_symlink(status) ? ELOOP : EINVAL));
    }
  }
  if (!problems.empty()) throw ImportProblems(std::move(problems));
  fs::create_directories(data, ec);
  if (ec) throw std::runtime_error(data.string() + ": cannot be made: " + ec.message());
  for (const Output& o : outputs) {
    const fs::path target = Target(data, o.name);
    WriteHostFile(target, o.bytes);
    log << target.filename().string() << '\n';
  }
}

}  // namespace tool
