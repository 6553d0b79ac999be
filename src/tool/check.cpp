/*
 * Checks a folder of data files, alone or laid over others, and gathers what is wrong as a list of
 * problems. CheckData puts the folders in order of search and has Checker::Run go through the
 * catalogue inside RunOnPc, one check method per kind of file. Run leaves the current file in
 * shared fields, and the methods pass their findings to Report, which reads those fields. Levels
 * come last, because measuring a name needs a small font already found whole. CheckData then puts
 * the caller's path back in place of the level file's copy and sorts the list, and FormatProblem
 * makes a line of text from each entry.
 */
#include "tool/check.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>

#include "graphics/pictures.h"
#include "host/shared/cp437.h"
#include "host/shared/printable.h"
#include "text/text.h"
#include "tool/catalogue.h"
#include "tool/level_reading.h"
#include "tool/near_names.h"

namespace fs = std::filesystem;

namespace tool {
namespace {

constexpr size_t kPictureBytes = 64000, kPaletteBytes = 768, kRecordBytes = 9, kRecords = 5;
// The panel draws the level's name from x 216 in the small font, 7 pixels a character, and the
// number from x 242 in font 1.
constexpr int kNameX = 216, kNameAdvance = 7;

std::string Size(int w, int h) {
  return std::to_string(w) + " x " + std::to_string(h);
}

// A character of a file as the game shows it: its code page 437 character in UTF-8, a control
// character as an escape.
std::string Shown(char c) {
  // The character tests need the unsigned value, since a plain char above 127 may be negative and
  // would pass for a control character.
  const auto u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7F) return host::Printable(std::string(1, c));
  return host::Cp437ToUtf8(std::string_view(&c, 1));
}

// A folder as a shell takes it in a command to copy.
std::string ForShell(const std::string& path) {
  // Letters, digits and the listed signs mean nothing special to a shell, so a path of these alone
  // can stay unquoted.
  const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("/._-+,").find(c) != std::string_view::npos;
  });
  // An empty path must be quoted, or the argument would vanish from the command.
  if (plain && !path.empty()) return path;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// One object serves one check. file_, path_ and size_ describe the file at hand, and Report uses
// the first two, so code that reports outside the loop in Run has to set both beforehand.
class Checker {
 public:
  // alone: the folder is checked by itself, not as a mod over the game's data.
  Checker(const Folders& folders, bool alone) : folders_(folders), alone_(alone) {
    // With the error code, a folder that cannot be opened leaves foreign_ empty instead of
    // throwing; its files then turn up as missing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folders_.front(), ec)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && FindDataFile(name) == nullptr) foreign_.push_back(name);
    }
    // Directory order is unspecified; sorting makes the messages, and the near name picked in
    // Missing, the same on each run.
    std::sort(foreign_.begin(), foreign_.end());
  }

  void Run() {
    std::vector<const DataFileInfo*> missing;
    size_t opened = 0;
    for (const DataFileInfo& f : DataFiles()) {
      file_ = &f;
      path_ = Where(f.name);
      // Counted before the file is looked for, so opened includes the missing ones, as Missing
      // expects.
      opened += f.opened ? 1 : 0;
      std::vector<uint8_t> bytes;
      // bytes holds at most kLargestRead bytes, while size_ can be larger. Checks of length
      // therefore go by size_, and checks of content by bytes.
      if (!ReadFileStart(f.name, kLargestRead, bytes, size_)) {
        if (f.opened) missing.push_back(&f);
        continue;
      }
      // Cleared for each file, so that the test of the small font below sees that font's own
      // errors and no earlier file's.
      broken_ = false;
      switch (f.kind) {
        case Kind::Picture:
          Length(bytes, kPictureBytes, "a picture is 64000 bytes, 320 x 200 pixels");
          break;
        case Kind::Palette:
          CheckPalette(bytes);
          break;
        case Kind::Sprite:
          CheckSprite(bytes);
          break;
        case Kind::Font:
          CheckFont(bytes);
          break;
        case Kind::Levels:
          if (size_ > kLargestRead) {
            Report(0, false,
                   "holds " + std::to_string(size_) +
                       " bytes; the check reads no level file over " +
                       std::to_string(kLargestRead) + " bytes");
            break;
          }
          // A path kept here is what makes Run check the levels after the loop; a level file over
          // the limit leaves it empty.
          levelPath_ = path_;
          break;
        case Kind::Records:
          CheckRecords(bytes);
          break;
      }
      // CheckLevel loads a glyph of this font to measure a name, which it may do only after each
      // glyph record has been found whole.
      if (f.name == "fuentemp.fnt" && !broken_) smallFont_ = true;
    }
    Missing(missing, opened);
    if (folders_.size() > 1) ForeignFiles();
    if (!levelPath_.empty()) {
      // Missing and ForeignFiles have changed path_ and file_, so both are set again for the level
      // problems.
      path_ = levelPath_;
      file_ = FindDataFile("fases.txt");
      CheckLevels(ReadLevelFile());
    }
  }

  std::vector<Problem> problems;

 private:
  // The path of a data file in the first folder that has it, or in the first folder.
  std::string Where(std::string_view name) const {
    // The first folder that has the file wins, so a mod's file hides the game's. The name returned
    // is spelled as on disk, which may differ in case from the catalogue's.
    for (const fs::path& dir : folders_) {
      if (const std::string found = FindInFolder(dir, name); !found.empty()) {
        return (dir / found).string();
      }
    }
    return (folders_.front() / name).string();
  }

  // Most files missing from a folder checked by itself make a mod, not a broken game: that is
  // said once. Else each is an error, with a name near its own that the folder holds.
  void Missing(const std::vector<const DataFileInfo*>& missing, size_t opened) {
    // The catalogue has 47 files with opened set. With 24 missing, 48 > 47 and the folder is taken
    // for a mod; with 23 missing, 46 is not, and each file is reported.
    if (alone_ && missing.size() * 2 > opened) {
      const std::string dir = folders_.front().string();
      // Report turns an error into a warning when file_ is not opened by the game, so an entry
      // that is opened stands in for the folder.
      file_ = FindDataFile("fases.txt");
      path_ = dir;
      const size_t held = opened - missing.size();
      Report(0, true,
             (held == 0 ? "holds none of the " + std::to_string(opened) + " files the game reads"
                        : "holds only " + std::to_string(held) + " of the " +
                              std::to_string(opened) + " files the game reads") +
                 "; a mod holds only the files it changes, and is checked over the game's data "
                 "with: trompelino-tool check --mod " +
                 ForShell(dir),
             true);
      return;
    }
    for (const DataFileInfo* f : missing) {
      file_ = f;
      path_ = Where(f->name);
      std::string message = "missing; the game reads it for " + std::string(f->shownBy);
      for (const std::string& name : foreign_) {
        // The first near name in sorted order is the one offered.
        if (NearName(name, f->name)) {
          message += "; the folder holds " + name + ": rename it " + std::string(f->name);
          break;
        }
      }
      Report(0, true, message);
    }
  }

  // In a mod, a file of another name is most likely a misspelt one, or an exported picture that
  // was never imported: the game never opens it.
  void ForeignFiles() {
    const DataFileInfo* levels = FindDataFile("fases.txt");
    for (const std::string& name : foreign_) {
      // These files have no catalogue entry of their own, so file_ borrows that of the level file,
      // while path_ names the real one.
      file_ = levels;
      path_ = (folders_.front() / name).string();
      std::string message = "the game reads no file of this name";
      for (const DataFileInfo& f : DataFiles()) {
        // ExportedName gives a font's picture name alone, so the index beside it, such as
        // "fuentep.fnt.txt", is tested separately.
        if (SameName(ExportedName(f), name) ||
            (f.kind == Kind::Font && SameName(std::string(f.name) + ".txt", name))) {
          message += "; it is exported from " + std::string(f.name) +
                     ", and trompelino-tool import makes " + std::string(f.name) + " of it";
          break;
        }
        // No renaming is proposed when the folder already holds a file of the right name, which
        // the renamed one would collide with.
        if (NearName(name, f.name) && FindInFolder(folders_.front(), f.name).empty()) {
          message += "; did you mean " + std::string(f.name) + "? Rename it so";
          break;
        }
      }
      Report(0, false, message);
    }
  }

  void Report(int line, bool error, const std::string& message, bool cause = false) {
    // A file no screen opens cannot stop the game.
    error = error && file_->opened;
    // Set after the downgrade above, so faults in a font no screen opens do not count as broken.
    broken_ = broken_ || error;
    problems.push_back({path_, line, error, message, cause});
  }

  // Too short is an error, too long a warning: a picture of 63999 bytes fails, and one of 64010 is
  // told that 10 bytes are never read. The bytes go unused because they may be just the start of
  // the file.
  void Length(const std::vector<uint8_t>&, size_t wanted, const std::string& what) {
    if (size_ < wanted) {
      Report(0, true, "holds " + std::to_string(size_) + " bytes; " + what);
    } else if (size_ > wanted) {
      Report(0, false,
             "the " + std::to_string(size_ - wanted) + " bytes after the first " +
                 std::to_string(wanted) + " are never read");
    }
  }

  void CheckPalette(const std::vector<uint8_t>& bytes) {
    Length(bytes, kPaletteBytes, "a palette is 768 bytes, 256 colours of red, green and blue");
    // The smaller bound keeps a short palette from being read past its end.
    for (size_t k = 0; k < std::min(bytes.size(), kPaletteBytes); ++k) {
      if (bytes[k] > 63) {
        // Three bytes make a colour, so byte 5 belongs to colour 5 / 3 = 1. The first such value
        // ends the check, giving one message per palette.
        Report(
            0, false,
            "colour " + std::to_string(k / 3) + " holds a value above 63; the DAC takes 0 to 63");
        return;
      }
    }
  }

  // A sprite record at offset: its size, or false when it is broken.
  bool SpriteRecord(const std::vector<uint8_t>& bytes, size_t offset, const std::string& what,
                    int& w, int& h) {
    // The two size bytes must be there before they are read.
    if (bytes.size() < offset + 2) {
      Report(0, true, what + " is missing: the file ends at byte " + std::to_string(bytes.size()));
      return false;
    }
    w = bytes[offset];
    h = bytes[offset + 1];
    if (w == 0 || h == 0) {
      Report(0, true, what + " is " + Size(w, h) + "; a sprite is 1 to 255 pixels wide and high");
      return false;
    }
    // A record is width, height and one byte a pixel, so 16 x 8 takes 130 bytes. The largest
    // product, 255 * 255 = 65025, fits int.
    if (bytes.size() < offset + 2 + static_cast<size_t>(w * h)) {
      Report(0, true,
             what + " of " + Size(w, h) + " needs " + std::to_string(w * h + 2) +
                 " bytes, and the file holds " + std::to_string(bytes.size() - offset));
      return false;
    }
    return true;
  }

  void CheckSprite(const std::vector<uint8_t>& bytes) {
    int w = 0, h = 0;
    // Without a whole record, w and h say nothing that could be compared, and the fault is already
    // reported.
    if (!SpriteRecord(bytes, 0, "the sprite", w, h)) return;
    const auto wanted = static_cast<size_t>(w * h + 2);
    if (size_ > wanted) {
      Report(0, false,
             "the " + std::to_string(size_ - wanted) + " bytes after the sprite are never read");
    }
    // A ball of 9 x 10 is an error because its 10 x 10 is exact, whereas a life of 17 x 19 passes
    // as no larger than 18 x 19.
    if (file_->exact && (w != file_->width || h != file_->height)) {
      Report(0, true,
             "is " + Size(w, h) + "; the game's positions assume " +
                 Size(file_->width, file_->height));
    } else if (w > file_->width || h > file_->height) {
      Report(0, true,
             "is " + Size(w, h) + "; where the game draws it, " +
                 Size(file_->width, file_->height) + " is the most that fits");
    }
  }

  void CheckFont(const std::vector<uint8_t>& bytes) {
    for (size_t n = 0; n < kGlyphCount; ++n) {
      const std::string what =
          "glyph " + std::to_string(n) + " ('" + std::string(1, kGlyphCharacters[n]) + "')";
      int w = 0, h = 0;
      // For fonts, width is the record size in bytes, so glyph 38 of "fuentemp.fnt" starts at 38 *
      // 44 = 1672. The first broken glyph ends the check.
      if (!SpriteRecord(bytes, n * file_->width, what, w, h)) return;
      // Pixels beyond the record would be those of the next glyph. In records of 44 bytes, 7 x 6
      // fits exactly with 42 + 2.
      if (w * h + 2 > file_->width) {
        Report(0, true,
               what + " of " + Size(w, h) + " is larger than its record of " +
                   std::to_string(file_->width) + " bytes");
        return;
      }
    }
  }

  void CheckRecords(const std::vector<uint8_t>& bytes) {
    // Whole records only; 50 bytes make 5 records, and the 5 bytes over are reported separately
    // below.
    const size_t count = size_ / kRecordBytes;
    if (count < kRecords) {
      Report(0, true,
             "holds " + std::to_string(count) + " records; the game needs five records of 9 bytes");
    } else if (count > kRecords) {
      Report(0, false,
             "holds " + std::to_string(count) +
                 " records; the table shows the first five, and a new score drops "
                 "the last record of the file");
    }
    if (size_ % kRecordBytes != 0) {
      Report(0, false,
             "the last " + std::to_string(size_ % kRecordBytes) + " bytes are no whole record");
    }
    // The largest int16_t, so the first record can never seem to beat one above it.
    int previous = 32767;
    // The records read: a huge table is checked as far as the check reads it.
    for (size_t r = 0; r < std::min(count, bytes.size() / kRecordBytes); ++r) {
      const uint8_t* entry = bytes.data() + r * kRecordBytes;
      if (entry[0] > 6) {
        Report(0, false,
               "record " + std::to_string(r + 1) + ": a name of " + std::to_string(entry[0]) +
                   " characters; the game reads six");
      }
      // The score is stored low byte first and signed: the bytes 10 and 27 in hexadecimal make
      // 2710, which is 10000.
      const auto score = static_cast<int16_t>(entry[7] | entry[8] << 8);
      if (score > previous) {
        Report(0, false,
               "record " + std::to_string(r + 1) +
                   " scores more than the one above it; the game keeps the table "
                   "in order only by inserting new scores");
      }
      previous = score;
    }
  }

  void CheckLevels(const LevelFile& f) {
    const auto& lines = f.lines;
    for (size_t i = 0; i < lines.size(); ++i) {
      // Lines are split at CR LF, so a line feed still inside one had no carriage return before
      // it.
      if (lines[i].find('\n') != std::string::npos) {
        // What the game makes of the rest is no help: it is all read as other lines.
        Report(static_cast<int>(i + 1), true,
               "a line feed without a carriage return before it does not end a line; the "
               "game ends lines only at CR LF, and reads this file as " +
                   std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines") +
                   ". Save it with CR LF line ends (DOS or Windows line ends)",
               true);
        return;
      }
    }
    if (f.levels.empty()) Report(1, true, "no level before the end line");
    // CheckLevel sets shifted_ when a level is a line short; the levels after it would give false
    // messages, so the loop stops.
    for (size_t k = 0; k < f.levels.size() && !shifted_; ++k)
      CheckLevel(f, f.levels[k], static_cast<int>(k + 1));
    if (!f.endLine) {
      Report(f.lastLine, true,
             "the file ends without the line \"EN\"; after its last level the game plays "
             "empty levels until ESC");
    } else if (f.levels.size() < 6 && !f.levels.empty()) {
      // Five levels leave start level 6 empty, three leave start levels 4 to 6. A file with no
      // level has had its error above.
      const size_t n = f.levels.size();
      Report(f.lastLine, false,
             Count(n, "level") + "; the configuration's " +
                 (n == 5 ? "start level 6 plays"
                         : "start levels " + std::to_string(n + 1) + " to 6 play") +
                 " only empty levels");
    }
  }

  // Line numbers count from 1. A number outside the file gives "", so CheckLevel can ask for rows
  // past the end of a cut-off level.
  std::string Line(const LevelFile& f, int line) const {
    return line >= 1 && line <= static_cast<int>(f.lines.size())
               ? f.lines[static_cast<size_t>(line - 1)]
               : "";
  }

  // Characters the fonts have no glyph for show as blanks.
  void Glyphs(int line, std::string_view text, const std::string& what) {
    for (const char c : text) {
      // Index 36 is both the space and the answer for a character without a glyph, so a real space
      // has to be let through first. Lower-case letters are reported too.
      if (c != ' ' && GlyphIndex(static_cast<uint8_t>(c)) == 36) {
        Report(line, false,
               what + ": '" + Shown(c) +
                   "' shows as a blank; the fonts have 0 to 9, A to Z, space, "
                   "full stop and comma");
        return;
      }
    }
  }

  void CheckLevel(const LevelFile& f, const Level& level, int number) {
    // The level's number is on line at, its name on at + 1 and brick rows 1 to 8 on at + 2 to at +
    // 9.
    const int at = level.numberLine;
    const std::string numberLine = Line(f, at), nameLine = Line(f, at + 1);
    if (numberLine.size() > 2) {
      Report(at, false,
             "the number line holds " + std::to_string(numberLine.size()) +
                 " characters; the game reads the first 2");
    }
    Glyphs(at, level.number.View(), "the level number");
    if (nameLine.size() > 20) {
      Report(at + 1, false, "the name is cut to its first 20 characters");
    }
    Glyphs(at + 1, level.name.View(), "the name");
    if (smallFont_ && level.name.length > 0) {
      Sprite* glyph = nullptr;
      const char last = level.name.chars[level.name.length - 1];
      // 44 is the record size of this font, and the first byte of a loaded glyph is its width. The
      // glyph is freed before anything is reported.
      LoadSprite("fuentemp.fnt", GlyphIndex(static_cast<uint8_t>(last)) * 44, glyph);
      const int width = glyph[0];
      FreeSprite(glyph);
      // Only the last character can cross the edge. If it is 7 wide, 14 characters end at 216 + 91
      // + 7 = 314, and 15 at 321, which is too far; the message then says 97 / 7 + 1 = 14 fit.
      if (kNameX + kNameAdvance * (level.name.length - 1) + width > 320) {
        Report(at + 1, false,
               "the name of " + std::to_string(level.name.length) +
                   " characters runs past the screen's right edge; " +
                   std::to_string((320 - kNameX - width) / kNameAdvance + 1) + " fit");
      }
    }
    int bricks = 0;
    for (uint8_t row = 1; row <= 8; ++row) {
      const int line = at + 1 + row;
      const std::string text = Line(f, line);
      // A level a line short takes the next line, the end or the next level's number, as its
      // last rows: that explains what follows, which is read a line off.
      const bool numberLike = text.size() == 2 &&
                              std::isdigit(static_cast<unsigned char>(text[0])) &&
                              std::isdigit(static_cast<unsigned char>(text[1]));
      if (text.starts_with("EN") || numberLike) {
        Report(line, false,
               (numberLike ? "\"" + text + "\", a level's number, it seems," : "\"EN\"") +
                   " here is brick row " + std::to_string(row) + " of level " +
                   std::to_string(number) +
                   "; every level is exactly ten lines: its number, its "
                   "name and eight brick rows (an empty row is an empty line)" +
                   (numberLike ? ", and the levels after it are read a line off" : ""),
               true);
        if (numberLike) {
          // The rest of this level is the next one's.
          shifted_ = true;
          // Returning here also skips the test for a level without bricks, whose count would be
          // incomplete.
          return;
        }
        continue;
      }
      if (text.size() > 10) Report(line, false, "the characters after column 10 are skipped");
      std::string columns;
      for (uint8_t column = 1; column <= 10 && column <= text.size(); ++column) {
        const char c = text[column - 1];
        // A character other than a space that left its cell without a brick is no brick code.
        // Columns count from 1 in the grid and from 0 in the text.
        if (c != ' ' && level.grid.At(column, row).alive == 0) {
          columns += (columns.empty() ? "" : ", ") + std::to_string(column) + " '" + Shown(c) + "'";
        }
      }
      if (!columns.empty()) {
        Report(
            line, false,
            "no brick code (A C R V M I G N) in column " + columns + "; such a cell stays empty");
      }
      // Counted from the grid the level was read into, not from the text, so unknown characters
      // add nothing.
      for (uint8_t column = 1; column <= 10; ++column) bricks += level.grid.At(column, row).alive;
    }
    if (bricks == 0) {
      Report(
          at, false,
          "level " + std::to_string(number) + " has no brick to break; it ends at its first frame");
    }
  }

  // Held by reference, so the folders must outlive the checker, as lookup does in CheckData.
  const Folders& folders_;
  const bool alone_;
  std::vector<std::string> foreign_;  // the first folder's files of names the game never opens
  bool shifted_ = false;              // a level is a line short: the rest is read a line off
  const DataFileInfo* file_ = nullptr;
  std::string path_, levelPath_;
  uint32_t size_ = 0;  // of the file checked, as the game sees it
  bool broken_ = false;
  bool smallFont_ = false;
};

}  // namespace

std::vector<Problem> CheckData(const Folders& folders, const fs::path& levelFile) {
  std::optional<LevelFileFolder> level;
  Folders lookup = folders;
  if (!levelFile.empty()) {
    level.emplace(levelFile);
    // Placed first, the folder with the copy of the level file hides any other "fases.txt". It
    // also makes two folders out of one, so the check no longer counts as alone.
    lookup.insert(lookup.begin(), level->dir());
  }
  Checker checker(lookup, lookup.size() == 1);
  // What was found before a run-time error is kept, and the error is added after it.
  if (const int code = RunOnPc(lookup, [&] { checker.Run(); }); code != 0) {
    checker.problems.push_back(
        {folders.front().string(), 0, true,
         "the game's own reading stopped with run-time error " + std::to_string(code)});
  }
  std::vector<Problem> problems = std::move(checker.problems);
  if (level) {
    // The checker saw the copy, so its path is replaced by the one the caller gave, which is the
    // file to be corrected.
    const std::string copy = (level->dir() / "fases.txt").string();
    for (Problem& p : problems) {
      if (p.file == copy) p.file = levelFile.string();
    }
  }
  // What explains the rest first, then what stops the game, then what it takes.
  std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
    // A cause comes first even when it is just a warning. The stable sort keeps problems of equal
    // rank in the order they were found.
    const auto rank = [](const Problem& p) { return p.cause ? 0 : p.error ? 1 : 2; };
    return rank(a) < rank(b);
  });
  return problems;
}

// Gives, for example, "fases.txt:12: warning: " and the message; the line is left out when it is
// 0.
std::string FormatProblem(const Problem& p) {
  std::string out = host::Printable(p.file);
  if (p.line > 0) {
    out += ':';
    out += std::to_string(p.line);
  }
  return out + (p.error ? ": error: " : ": warning: ") + p.message;
}

}  // namespace tool
