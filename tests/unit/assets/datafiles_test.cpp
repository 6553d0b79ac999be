// What the game relies on in the generated data files: names, sizes and record layouts, sprites
// that fit where they are drawn, a level file it can play through, a sorted record file, the
// same bytes on every run, and a player's records surviving a rebuild.
#include "datafiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "screen_common/click_zones.h"

namespace assets {
namespace {

using Bytes = std::vector<uint8_t>;

// The static local runs MakeDataFiles once, on first use, and the tests then share that map. A
// name made twice collapses into one entry, which the size check in EveryRunMakesTheSameBytes
// turns into a failure.
const std::map<std::string, Bytes>& Files() {
  static const std::map<std::string, Bytes> files = [] {
    std::map<std::string, Bytes> m;
    for (DataFile& f : MakeDataFiles()) m[f.name] = std::move(f.bytes);
    return m;
  }();
  return files;
}

// A missing name is recorded as a failure but does not end the test: the caller gets a reference
// to a static empty vector. A test that asserts the size before it indexes the bytes stops there.
const Bytes& File(const std::string& name) {
  const auto it = Files().find(name);
  if (it == Files().end()) ADD_FAILURE() << name << " is not made";
  static const Bytes none;
  return it == Files().end() ? none : it->second;
}

// Splits on the pair CR LF only: "A\r\nEN\r\n" gives "A" and "EN". A lone CR or LF stays in its
// line as an ordinary character, so the length and character checks of the level test can see it.
// Text after the last CR LF is left out of the result and reported.
std::vector<std::string> Lines(const Bytes& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines.push_back(line);
      line.clear();
      // Steps onto the LF, and the loop's own increment then passes it.
      ++i;
    } else {
      line += static_cast<char>(text[i]);
    }
  }
  EXPECT_TRUE(line.empty()) << "the last line is not ended by CR LF";
  return lines;
}

// The process id keeps test runs at the same time apart. The same tag used twice in one process
// names the same folder, emptied again on each call, so the rounds of a loop do not see each
// other's files.
std::filesystem::path TempDir(const char* tag) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("trompelino-assets-" + std::string(tag) + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A file that cannot be opened reads as no bytes, so a comparison with the expected contents fails
// instead of throwing.
Bytes Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DataFiles, PicturesAndPalettesHaveTheirSizesAndBlackAtIndexZero) {
  const std::string pictures[] = {"logotipo.dib", "presenta.dib", "menus.dib", "creditos.dib",
                                  "config.dib",   "fondo.dib",    "juego.dib", "record.dib"};
  // 320 x 200 pixels at one byte each, with no room for a header.
  for (const auto& name : pictures) EXPECT_EQ(File(name).size(), 64000u) << name;
  for (const std::string name :
       {"logotipo.pal", "presenta.pal", "menus.pal", "creditos.pal", "Trompe.pal"}) {
    const Bytes& p = File(name);
    // 256 colours of three components each. A component may not exceed 63, the top of the VGA
    // DAC's six-bit range.
    ASSERT_EQ(p.size(), 768u) << name;
    EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](uint8_t v) { return v <= 63; })) << name;
    EXPECT_EQ(p[0] | p[1] | p[2], 0) << name << ": index 0 is not black";
  }
}

// The size limits are inclusive, and equal limits fix a size exactly. The position is used with
// the sprite's real size, not with the largest one allowed.
struct SpriteRule {
  std::string name;
  int min_w, max_w, min_h, max_h;
  int x, y;  // where the game draws it; it must stay on the screen from there
};

TEST(DataFiles, SpritesHaveTheSizesTheirPositionsAssume) {
  std::vector<SpriteRule> rules = {
      {"Bola.spr", 10, 10, 10, 10, 168, 183},     {"Pala.spr", 40, 40, 8, 8, 141, 172},
      {"Vidas.spr", 1, 16, 1, 19, 74, 181},       {"S_Barra.spr", 5, 7, 13, 13, 281, 64},
      {"S_Number.spr", 13, 19, 19, 21, 250, 114}, {"GameOver.spr", 100, 147, 40, 80, 30, 20},
      {"Feliz.spr", 100, 220, 60, 150, 50, 10}};
  for (const std::string brick : {"Azul.spr", "Azul2.spr", "Rojo.spr", "Verde.spr", "Amarillo.spr",
                                  "Violeta.spr", "Gris.spr", "Negro.spr"})
    rules.push_back({brick, 16, 16, 8, 8, 162, 76});
  // The side animation must stay above the best score drawn at y 48.
  for (int i = 1; i <= 15; ++i) {
    std::string name = "L";
    name += std::to_string(i);
    name += ".spr";
    // The largest frame allowed just fits: 283 + 37 = 320, the screen's width, and 31 + 17 = 48,
    // the row where the score starts.
    rules.push_back({name, 8, 37, 8, 17, 283, 31});
  }
  for (const SpriteRule& r : rules) {
    const Bytes& s = File(r.name);
    ASSERT_GE(s.size(), 2u) << r.name;
    // A sprite is a width byte, a height byte and then its pixels row by row, so the 10 x 10 ball
    // takes 102 bytes.
    const int w = s[0], h = s[1];
    EXPECT_EQ(s.size(), static_cast<size_t>(w * h + 2)) << r.name;
    EXPECT_TRUE(w >= r.min_w && w <= r.max_w && h >= r.min_h && h <= r.max_h)
        << r.name << " is " << w << " x " << h;
    EXPECT_LE(r.x + w, 320) << r.name;
    // The first letter alone picks the lower limit of 48. No other sprite in the table starts with
    // L; one added later that did would get that limit too.
    EXPECT_LE(r.y + h, r.name[0] == 'L' ? 48 : 200) << r.name;
  }
  // Only the first and last frames must match in size; those between may differ within the limits
  // above.
  EXPECT_EQ(File("L1.spr")[0], File("L15.spr")[0]);
  EXPECT_EQ(File("L1.spr")[1], File("L15.spr")[1]);
}

TEST(DataFiles, BallIsRoundAndMarkerLeavesTheNumberVisible) {
  const Bytes& ball = File("Bola.spr");
  // Offsets of the four corners in a 10 x 10 sprite, as x + 10 * y: 99 is (9, 9). The 2 added
  // below skips the size bytes.
  for (const int corner : {0, 9, 90, 99})
    EXPECT_EQ(ball[static_cast<size_t>(2 + corner)], 0) << corner;
  const Bytes& ring = File("S_Number.spr");
  const int w = ring[0], h = ring[1];
  // Leaves a rim of four pixels unchecked on each side. In a marker of 13 x 19, columns 4 to 8 and
  // rows 4 to 14 must be transparent.
  for (int y = 4; y < h - 4; ++y)
    for (int x = 4; x < w - 4; ++x) EXPECT_EQ(ring[2 + static_cast<size_t>(x + w * y)], 0);
}

// Both are drawn partly over the bright side panel: a transparent pixel inside the rim would let
// its labels break through. Only the rounded corners may be 0, so every row and column of the
// plate is one unbroken run, and the middle row and column span the whole sprite.
TEST(DataFiles, EndPicturesAreOpaqueInsideTheirRoundedRim) {
  for (const std::string name : {"GameOver.spr", "Feliz.spr"}) {
    const Bytes& s = File(name);
    ASSERT_GE(s.size(), 2u) << name;
    const int w = s[0], h = s[1];
    ASSERT_EQ(s.size(), static_cast<size_t>(w * h + 2)) << name;
    const auto at = [&](int x, int y) { return s[2 + static_cast<size_t>(x + w * y)]; };
    // Trims the zeros from both ends and then looks for one in between: 0 0 5 5 0 passes, 5 0 5
    // does not.
    const auto one_run = [&](int n, auto pixel) {
      int first = 0, last = n - 1;
      while (first < n && pixel(first) == 0) ++first;
      while (last > first && pixel(last) == 0) --last;
      for (int i = first; i <= last; ++i)
        if (pixel(i) == 0) return false;
      // A line of zeros leaves first at n, so the loop above does not run; such a line counts as a
      // failure, not as an empty run.
      return first < n;
    };
    for (int y = 0; y < h; ++y)
      EXPECT_TRUE(one_run(w, [&](int x) { return at(x, y); })) << name << " row " << y;
    for (int x = 0; x < w; ++x)
      EXPECT_TRUE(one_run(h, [&](int y) { return at(x, y); })) << name << " column " << x;
    // Each line is already known to be one run, so two opaque ends are enough to show that the
    // middle row and column have no gap.
    EXPECT_TRUE(at(0, h / 2) != 0 && at(w - 1, h / 2) != 0) << name;
    EXPECT_TRUE(at(w / 2, 0) != 0 && at(w / 2, h - 1) != 0) << name;
  }
}

// The instruction and greeting lines land in x 15..314, y 5..168 in light lettering: that area
// and the row under it stay dark, so no rim line touches the last line of a page.
TEST(DataFiles, InfoPageIsDarkUnderAndAroundItsText) {
  const Bytes& page = File("fondo.dib");
  const Bytes& pal = File("Trompe.pal");
  ASSERT_EQ(page.size(), 64000u);
  ASSERT_EQ(pal.size(), 768u);
  for (int y = 5; y <= 169; ++y)
    for (int x = 15; x <= 314; ++x) {
      // The page holds palette indices, and each palette entry takes three bytes: index 10 has its
      // components at 30, 31 and 32. The brightest of the three is what counts, so a saturated
      // single colour fails as well.
      const size_t i = 3 * static_cast<size_t>(page[static_cast<size_t>(x + 320 * y)]);
      ASSERT_LE(std::max({pal[i], pal[i + 1], pal[i + 2]}), 16) << "at " << x << "," << y;
    }
}

TEST(DataFiles, FontsAreThirtyNineGlyphRecordsThatFitTheirAdvance) {
  struct FontRule {
    std::string name;
    size_t record;
    int advance;
  };
  // The record size bounds the glyph's area, not its height alone: in fuentep.fnt a glyph as wide
  // as the advance can have 15 rows, 2 + 14 * 15 = 212.
  for (const FontRule& f :
       {FontRule{"fuentep.fnt", 212, 14}, {"fuenteg.fnt", 326, 18}, {"fuentemp.fnt", 44, 7}}) {
    const Bytes& font = File(f.name);
    ASSERT_EQ(font.size(), 39 * f.record) << f.name;
    for (size_t g = 0; g < 39; ++g) {
      const size_t at = g * f.record;
      const int w = font[at], h = font[at + 1];
      EXPECT_TRUE(w >= 1 && w <= f.advance && h >= 1) << f.name << " glyph " << g;
      const size_t used = static_cast<size_t>(w * h + 2);
      // This must stop the test: with more bytes used than the record has, the padding range below
      // would start after its end.
      ASSERT_LE(used, f.record) << f.name << " glyph " << g;
      EXPECT_TRUE(std::all_of(font.begin() + static_cast<long>(at + used),
                              font.begin() + static_cast<long>(at + f.record),
                              [](uint8_t v) { return v == 0; }))
          << f.name << " glyph " << g << " padding";
      const bool ink = std::any_of(font.begin() + static_cast<long>(at + 2),
                                   font.begin() + static_cast<long>(at + used),
                                   [](uint8_t v) { return v != 0; });
      EXPECT_EQ(ink, g != 36) << f.name << " glyph " << g << ": only the space is blank";
    }
  }
}

TEST(DataFiles, LevelFilePlaysThroughToItsEndMark) {
  const Bytes& text = File("fases.txt");
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](uint8_t v) { return v < 128; }));
  const std::vector<std::string> lines = Lines(text);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "EN");
  ASSERT_EQ((lines.size() - 1) % 10, 0u) << "levels are blocks of ten lines";
  const size_t levels = (lines.size() - 1) / 10;
  EXPECT_GE(levels, 12u);
  const std::string codes = "ACRVMIGN";
  std::set<char> used;
  for (size_t l = 0; l < levels; ++l) {
    // A block is a two-character heading, a name of at most 14 characters and eight rows of ten
    // cells, where a space is an empty cell.
    const auto block = lines.begin() + static_cast<long>(10 * l);
    EXPECT_EQ(block[0].size(), 2u) << "level " << l + 1;
    // A level headed EN could not be told from the end mark, and the levels after it would be cut
    // off.
    EXPECT_NE(block[0].substr(0, 2), "EN");
    EXPECT_LE(block[1].size(), 14u) << block[1];
    EXPECT_TRUE(std::all_of(block[1].begin(), block[1].end(), [](char ch) {
      return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ';
    })) << block[1];
    int bricks = 0;
    for (int r = 2; r < 10; ++r) {
      EXPECT_EQ(block[r].size(), 10u) << block[1] << " row " << r - 1;
      for (const char ch : block[r]) {
        EXPECT_TRUE(ch == ' ' || codes.find(ch) != std::string::npos) << block[1] << ": " << ch;
        if (ch != ' ') ++bricks, used.insert(ch);
      }
    }
    EXPECT_GT(bricks, 0) << block[1];
  }
  EXPECT_EQ(used.size(), codes.size()) << "every brick type appears in some level";
}

TEST(DataFiles, RecordFileHoldsFiveRecordsBestFirst) {
  const Bytes& r = File("records.dat");
  ASSERT_EQ(r.size(), 45u);
  // The largest 16-bit score, so the first record passes the order check whatever it holds. Equal
  // scores in a row are allowed.
  int previous = 32767;
  for (size_t i = 0; i < 5; ++i) {
    // Nine bytes a record: the name's length, six places for letters and the score, low byte
    // first.
    const uint8_t* rec = r.data() + 9 * i;
    EXPECT_TRUE(rec[0] >= 1 && rec[0] <= 6) << "record " << i;
    for (int k = 1; k <= rec[0]; ++k) EXPECT_TRUE(rec[k] >= 'A' && rec[k] <= 'Z') << "record " << i;
    // The bytes 0x10 0x27 give 0x2710, or 10000. The cast makes a score with its top bit set
    // negative, so the check for more than 0 rejects it.
    const int score = static_cast<int16_t>(rec[7] | rec[8] << 8);
    EXPECT_GT(score, 0);
    EXPECT_LE(score, previous) << "record " << i;
    previous = score;
  }
}

// Each clickable zone carries a button whose dark border is the zone's outermost ring.
TEST(DataFiles, ButtonsFillTheirClickZones) {
  // Right and bottom belong to the zone, as in the click test, so the loops below run up to and
  // including them.
  struct Zone {
    std::string picture;
    int x0, y0, x1, y1;
    Zone(const char* name, const ScreenRect& r)
        : picture(name), x0(r.left), y0(r.top), x1(r.right), y1(r.bottom) {}
  };
  std::vector<Zone> zones;
  for (const ScreenRect& entry : kMenuEntryZones) zones.emplace_back("menus.dib", entry);
  zones.emplace_back("creditos.dib", kCreditsBackZone);
  zones.emplace_back("fondo.dib", kInfoBackZone);
  zones.emplace_back("fondo.dib", kInfoContinueZone);
  zones.emplace_back("config.dib", kConfigExitZone);
  for (const Zone& z : zones) {
    const Bytes& p = File(z.picture);
    const auto at = [&](int x, int y) { return p[static_cast<size_t>(x + 320 * y)]; };
    // The corner pixel sets the colour that the rest of the ring must have, so no palette index is
    // fixed here.
    const uint8_t border = at(z.x0, z.y0);
    for (int x = z.x0; x <= z.x1; ++x) {
      EXPECT_EQ(at(x, z.y0), border) << z.picture << " zone at " << z.x0 << "," << z.y0;
      EXPECT_EQ(at(x, z.y1), border) << z.picture << " zone at " << z.x0 << "," << z.y0;
    }
    for (int y = z.y0; y <= z.y1; ++y) {
      EXPECT_EQ(at(z.x0, y), border) << z.picture << " zone at " << z.x0 << "," << z.y0;
      EXPECT_EQ(at(z.x1, y), border) << z.picture << " zone at " << z.x0 << "," << z.y0;
    }
    // A zone filled with one flat colour would pass the ring checks; a pixel three columns in, at
    // mid-height, must differ from the border.
    EXPECT_NE(at(z.x0 + 3, (z.y0 + z.y1) / 2), border) << z.picture << ": the button is hollow";
  }
}

TEST(DataFiles, EveryRunMakesTheSameBytes) {
  const std::vector<DataFile> again = MakeDataFiles();
  // Catches a file added or dropped between runs; the loop then compares the contents by name.
  ASSERT_EQ(again.size(), Files().size());
  for (const DataFile& f : again) EXPECT_EQ(f.bytes, File(f.name)) << f.name;
}

TEST(DataFiles, WritingReplacesEverythingButAnExistingRecordFile) {
  const std::vector<DataFile> files = MakeDataFiles();
  // On a file system that tells case apart these are two different files, and either one must
  // count as the player's.
  for (const std::string kept : {"records.dat", "RECORDS.DAT"}) {
    const auto dir = TempDir("keep");
    // The right size, but never equal to the generated records, whose length byte is at most 6: an
    // overwritten file cannot go unnoticed.
    const Bytes player(45, 7);
    std::ofstream(dir / kept, std::ios::binary)
        .write(reinterpret_cast<const char*>(player.data()), 45);
    // The stream is a temporary, closed at the end of the statement, so the bytes are on file
    // before WriteDataFiles runs.
    std::ofstream(dir / "fondo.dib", std::ios::binary) << "stale";
    WriteDataFiles(dir, files);
    EXPECT_EQ(Read(dir / kept), player) << kept;
    EXPECT_EQ(Read(dir / "fondo.dib"), File("fondo.dib"));
    std::filesystem::remove_all(dir);
  }
  // The folder "data" does not exist yet, so WriteDataFiles has to create it. The clean-up at the
  // end removes its parent for the same reason.
  const auto fresh = TempDir("fresh") / "data";
  WriteDataFiles(fresh, files);
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fresh)) {
    ++count;
    EXPECT_EQ(Read(entry.path()), File(entry.path().filename().string())) << entry.path();
  }
  EXPECT_EQ(count, files.size()) << "one file per data file, nothing left half-written";
  // Every build writes the folder again: a file that holds its bytes is left as it is, one that
  // is missing comes back.
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat((fresh / "Bola.spr").c_str(), &before), 0);
  std::filesystem::remove(fresh / "menus.dib");
  WriteDataFiles(fresh, files);
  ASSERT_EQ(::stat((fresh / "Bola.spr").c_str(), &after), 0);
  // The bytes would be equal either way; an unchanged inode shows that the file was not replaced
  // by a new one.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Read(fresh / "menus.dib"), File("menus.dib"));
  std::filesystem::remove_all(fresh.parent_path());
}

}  // namespace
}  // namespace assets
