/*
 * Gathers the game's files as a list of names and bytes, then brings a folder into line with such
 * a list. Pictures, palettes and sprites are turned into bytes here, while fonts, levels and
 * records arrive as bytes from their makers. Writing compares each file with what is on disk and
 * replaces it by a rename. The record file is the exception: once the folder holds one, it is not
 * touched.
 */
#include "datafiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "fonts.h"
#include "levels.h"
#include "pictures.h"
#include "records.h"
#include "sprites.h"
#include "trompe_palette.h"

namespace assets {
namespace {

std::vector<uint8_t> PaletteFile(const Palette& p) {
  return {p.begin(), p.end()};
}

void AddSprites(std::vector<DataFile>& files, const std::vector<NamedSprite>& sprites) {
  for (const NamedSprite& s : sprites) files.push_back({s.name, SpriteFile(s.image)});
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return s;
}

// Names are lowered before comparing, so kRecordFile must itself stay in lower case.
bool HoldsRecordFile(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (Lower(entry.path().filename().string()) == kRecordFile) return true;
  // A folder that cannot be opened gives an empty loop. Without this check it would pass for one
  // with no records, and the player's file could be overwritten.
  if (ec) throw std::runtime_error("cannot read the folder " + dir.string() + ": " + ec.message());
  return false;
}

// False for a file that cannot be opened, so a missing one gets written.
bool Holds(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<uint8_t> there{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  return there == bytes;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (Holds(path, bytes)) return;
  std::filesystem::path part = path;
  // Appended to the full name, as in config.dib.part, so the rename stays within one folder.
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closed before the test because the last bytes may be flushed only now; a failed open or
    // write shows up here too.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + part.string());
  }
  std::error_code ec;
  std::filesystem::rename(part, path, ec);
  if (ec) throw std::runtime_error("cannot write " + path.string() + ": " + ec.message());
}

}  // namespace

std::vector<DataFile> MakeDataFiles() {
  const Typefaces type;
  std::vector<DataFile> files;
  // For pictures that carry their own palette: each adds a .dib and a .pal under one stem. The
  // plain canvases further down have none and add only a .dib.
  const auto add_picture = [&](const std::string& stem, const Picture& p) {
    files.push_back({stem + ".dib", PictureFile(p.image)});
    files.push_back({stem + ".pal", PaletteFile(p.palette)});
  };
  add_picture("logotipo", MakeLogo(type));
  add_picture("presenta", MakeTitle(type));
  add_picture("menus", MakeMenu(type));
  add_picture("creditos", MakeCredits(type));
  files.push_back({"Trompe.pal", PaletteFile(TrompePalette())});
  files.push_back({"config.dib", PictureFile(MakeConfigPicture(type))});
  files.push_back({"fondo.dib", PictureFile(MakeInfoBackground(type))});
  files.push_back({"juego.dib", PictureFile(MakePlayfield(type))});
  files.push_back({"record.dib", PictureFile(MakeRecordsPicture(type))});
  AddSprites(files, MakeControls());
  AddSprites(files, MakePieces());
  AddSprites(files, MakeAnimation());
  AddSprites(files, MakeEndPictures(type));
  files.push_back({"fuentep.fnt", MakeTitleFont(type)});
  files.push_back({"fuenteg.fnt", MakeLargeFont(type)});
  files.push_back({"fuentemp.fnt", MakeSmallFont()});
  files.push_back({"fases.txt", MakeLevelFile()});
  files.push_back({kRecordFile, MakeRecordFile()});
  return files;
}

void WriteDataFiles(const std::filesystem::path& dir, const std::vector<DataFile>& files) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec)
    throw std::runtime_error("cannot create the folder " + dir.string() + ": " + ec.message());
  // Asked after the folder is created, since listing a missing one would throw.
  const bool keep_records = HoldsRecordFile(dir);
  for (const DataFile& f : files) {
    // Must come before WriteFile, which would see a player's records as differing bytes and
    // replace them.
    if (f.name == kRecordFile && keep_records) continue;
    WriteFile(dir / f.name, f.bytes);
  }
}

}  // namespace assets
