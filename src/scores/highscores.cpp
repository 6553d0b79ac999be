/*
 * Ranks a finished game's score against the record file and shows the result. HighScoreScreen
 * first has InsertScore store the score under a blank name, then draws the rows by reading them
 * back from the file, and lastly overwrites the new row with the name TakeName returns. The file
 * therefore stays open until the name is in.
 */
#include "scores/highscores.h"

#include <algorithm>

#include "graphics/palette.h"
#include "graphics/pictures.h"
#include "graphics/sprites.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "runtime/convert.h"
#include "runtime/files.h"
#include "runtime/keys.h"
#include "runtime/timing.h"
#include "text/text.h"

namespace {

constexpr int32_t kShownRecords = 5;
constexpr int16_t kRowY[kShownRecords] = {56, 86, 116, 146, 176};
// Equal to the name's capacity, which keeps TakeName's index within chars.
constexpr uint8_t kNameKeys = 6;
constexpr uint8_t kEnter = 13;

void DrawRecord(const HighScoreEntry& entry, int32_t position, ScreenBuffer* work) {
  const int16_t y = kRowY[position];
  // Six characters hold the longest int16_t value, -32768.
  ShortString<6> scoreText;
  NumberToText(EntryScore(entry), scoreText);
  DrawText(EntryName(entry).View(), 78, y, 1, work);
  DrawText("...", 183, y, 1, work);
  DrawText(scoreText.View(), 240, y, 1, work);
}

// Puts the score in the place of the first record it reaches and moves the records below down
// one place. Original: a score goes above those equal to it, and the file's last record is
// dropped.
int32_t InsertScore(RecordFile& file, int16_t score) {
  // Needs a record no higher than score, or the first loop reads past the end and the program
  // stops with 100; the caller's test of the fifth record ensures one.
  HighScoreEntry record{}, next{};
  SeekRecord(file, 0);
  do {
    ReadRecord(file, &record);
  } while (EntryScore(record) > score);
  // The read has already moved past the record found, hence the step back.
  const int32_t position = RecordPosition(file) - 1;
  // record carries the entry that still has to move down. With 900, 700, 500, 300, 100 and a score
  // of 500, position is 2: 500 goes to place 3, 300 to place 4, and 100 is left in record,
  // unwritten.
  while (!AtEndOfFile(file)) {
    ReadRecord(file, &next);
    SeekRecord(file, RecordPosition(file) - 1);
    WriteRecord(file, &record);
    record = next;
  }
  const HighScoreEntry blank = MakeEntry(ShortString<6>("      "), score);
  SeekRecord(file, position);
  WriteRecord(file, &blank);
  return position;
}

// Original: every key counts. Enter, Backspace and both codes of a key without a character are
// stored as typed, and the sixth key ends the name whatever it is.
ShortString<6> TakeName(int16_t rowY, ScreenBuffer* work) {
  ShortString<6> name;
  uint8_t keys = 0;
  uint8_t lastKey = 0;
  bool done = false;
  do {
    // A pass without a key only redraws the name; KeyPressed lets machine time go on meanwhile.
    if (KeyPressed()) {
      lastKey = UpCase(ReadKey());
      ++keys;
      name.chars[name.length] = static_cast<char>(lastKey);
      name.SetLength(static_cast<uint8_t>(name.length + 1));
    }
    if (lastKey == kEnter) done = true;
    DrawText(name.View(), 78, rowY, 1, work);
    PresentBuffer(work);
  } while (keys < kNameKeys && !done);
  return name;
}

}  // namespace

ShortString<6> EntryName(const HighScoreEntry& entry) {
  ShortString<6> name;
  std::copy_n(entry.bytes + 1, 6, name.chars);
  name.SetLength(entry.bytes[0]);
  return name;
}

int16_t EntryScore(const HighScoreEntry& entry) {
  // Low byte first: 2Ch, 01h give 300.
  return static_cast<int16_t>(entry.bytes[7] | entry.bytes[8] << 8);
}

HighScoreEntry MakeEntry(const ShortString<6>& name, int16_t score) {
  HighScoreEntry entry{};
  entry.bytes[0] = name.length;
  std::copy_n(name.chars, name.length, entry.bytes + 1);
  // Through uint16_t, so that a negative score splits into its two stored bytes: -2 becomes FEh,
  // FFh.
  const auto bits = static_cast<uint16_t>(score);
  entry.bytes[7] = static_cast<uint8_t>(bits & 0xFF);
  entry.bytes[8] = static_cast<uint8_t>(bits >> 8);
  return entry;
}

void HighScoreScreen(int16_t score) {
  ScreenBuffer* work = AllocateScreenBuffer();
  bool qualified = false;
  ScreenBuffer* picture = nullptr;
  LoadImage("record.dib", 0, picture);
  LoadPalette("trompe.pal", 0);

  RecordFile file;
  OpenRecordFile(file, "records.dat", kHighScoreEntrySize);
  HighScoreEntry record{};
  SeekRecord(file, 4);
  ReadRecord(file, &record);
  int32_t position = 0;
  if (score >= EntryScore(record)) {
    qualified = true;
    position = InsertScore(file, score);
  }

  HideMouse();
  CopyBuffer(picture, work);
  SeekRecord(file, 0);
  for (int32_t shown = 0; shown < kShownRecords; ++shown) {
    ReadRecord(file, &record);
    DrawRecord(record, RecordPosition(file) - 1, work);
  }
  PresentBuffer(work);
  FadeIn(30);

  if (qualified) {
    const HighScoreEntry entry = MakeEntry(TakeName(kRowY[position], work), score);
    SeekRecord(file, position);
    WriteRecord(file, &entry);
  }
  CloseRecordFile(file);

  Delay(1000);
  FlushKeyboard();
  ReadKey();
  FadeOut(50);
  FreeImage(picture);
  FreeImage(work);
}
