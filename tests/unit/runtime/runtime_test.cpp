// The run-time services: the failure report, record and text files, keys, conversions, waits.
#include <sys/stat.h>

#include <functional>
#include <regex>

#include "input/keyboard.h"
#include "machine_fixture.h"
#include "pc/input_calls.h"
#include "runtime/console.h"
#include "runtime/convert.h"
#include "runtime/files.h"
#include "runtime/heap.h"
#include "runtime/keys.h"
#include "runtime/runerror.h"
#include "runtime/timing.h"

namespace {

using testing_support::MachineTest;

class RunTimeTest : public MachineTest {};

TEST_F(RunTimeTest, FailureReportNamesCodeAndPlaceAndEndsWithTheCode) {
  // RunError ends the program instead of returning, so it runs inside EndCode, which hands back
  // the code the program ended with.
  EXPECT_EQ(EndCode([] { RunError(2); }), 2);
  // The code is padded to three digits, and the place is two groups of four upper-case hex digits.
  // regex_match must cover the whole console text, so anything printed before or after the report
  // fails the test.
  const std::regex report("Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  EXPECT_TRUE(std::regex_match(host.console, report)) << host.console;
  host.console.clear();
  EXPECT_EQ(EndCode([] { RunError(203); }), 203);
  // 18 characters reach just past the space after the code.
  EXPECT_EQ(host.console.substr(0, 18), "Runtime error 203 ");
}

TEST_F(RunTimeTest, FileFailuresEndWithTheirCodes) {
  // 13 bytes are one record of 9 and 4 bytes more, or 13 records of 1; both short reads below use
  // this file.
  WriteFile("short.dat", std::vector<uint8_t>(13, 1));
  WriteFile("locked.dat", "x");
  ::chmod("locked.dat", 0444);
  struct Case {
    const char* what;
    std::function<void()> fn;
    int code;
  };
  const Case cases[] = {
      {"missing",
       [] {
         RecordFile f;
         OpenRecordFile(f, "none.dat", 9);
       },
       2},
      {"read-only",
       [] {
         RecordFile f;
         // The file may be read but not written, and the open alone ends with 5: a record file is
         // opened for writing too.
         OpenRecordFile(f, "locked.dat", 9);
       },
       5},
      {"short record",
       [] {
         RecordFile f;
         OpenRecordFile(f, "short.dat", 9);
         uint8_t r[9];
         ReadRecord(f, r);
         // The first read took bytes 0 to 8; this one finds 4 of the 9 it needs.
         ReadRecord(f, r);
       },
       100},
      {"short block",
       [] {
         RecordFile f;
         OpenRecordFile(f, "short.dat", 1);
         uint8_t b[14];
         ReadBlock(f, b, 14);
       },
       100},
      {"text file missing",
       [] {
         TextFile t;
         OpenTextFile(t, "fases.txt");
       },
       2},
      {"heap exhausted",
       [] {
         // Nine blocks of 64000 ask for 576000 bytes in all. Which call fails is not checked, just
         // that one ends with 203.
         Allocate(64000);
         Allocate(64000);
         Allocate(64000);
         Allocate(64000);
         Allocate(64000);
         Allocate(64000);
         Allocate(64000);
         Allocate(64000);
         Allocate(64000);
       },
       203},
  };
  for (const Case& c : cases) EXPECT_EQ(EndCode(c.fn), c.code) << c.what;
}

TEST_F(RunTimeTest, RecordFilesSeekReadWriteInPlace) {
  std::vector<uint8_t> bytes(27);
  // Each byte holds its own offset, so record n of 9 bytes starts with the value 9n.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  WriteFile("records.dat", bytes);
  RecordFile f;
  // The name is in capitals while the file was written in small letters: the open has to match
  // them regardless of case.
  OpenRecordFile(f, "RECORDS.DAT", 9);
  SeekRecord(f, 1);
  uint8_t r[9];
  ReadRecord(f, r);
  EXPECT_EQ(r[0], 9);
  EXPECT_EQ(RecordPosition(f), 2);
  EXPECT_FALSE(AtEndOfFile(f));
  SeekRecord(f, 0);
  // Record 1 is copied over record 0. The checks at the end expect byte 0 to be 9 and the size
  // still 27, so a write must not cut the file short.
  WriteRecord(f, r);
  SeekRecord(f, 3);  // past the end is no error
  EXPECT_TRUE(AtEndOfFile(f));
  CloseRecordFile(f);
  // The end comes after the last whole record.
  WriteFile("partial.dat", std::vector<uint8_t>(22));
  OpenRecordFile(f, "partial.dat", 9);
  SeekRecord(f, 1);
  EXPECT_FALSE(AtEndOfFile(f));
  // 22 bytes hold two whole records and 4 bytes over, so position 2 is already the end.
  SeekRecord(f, 2);
  EXPECT_TRUE(AtEndOfFile(f));
  CloseRecordFile(f);
  const auto after = ReadFile("records.dat");
  EXPECT_EQ(after.size(), 27u);
  EXPECT_EQ(after[0], 9);
  EXPECT_EQ(after[9], 9);
}

TEST_F(RunTimeTest, TextLinesEndAtCarriageReturnsAndTheTextAt1A) {
  WriteFile("fases.txt", std::string_view("01\r\nNOMBRE LARGO DE VERDAD\r\nA\nB\rCD\r\r\nEN\x1A"
                                          "XX\r\n"));
  TextFile t;
  OpenTextFile(t, "fases.txt");
  ShortString<2> number;
  ShortString<20> name;
  ShortString<10> row;
  ReadLine(t, number);
  EXPECT_EQ(number, "01");
  ReadLine(t, name);
  EXPECT_EQ(name, "NOMBRE LARGO DE VERD");  // cut to capacity, the rest skipped
  // The CR after B has no line feed behind it, yet it ends the line, and the next read starts at
  // C.
  ReadLine(t, row);
  EXPECT_EQ(row, "A\nB");  // a line feed is an ordinary character
  // ReadText stops before the CR, where ReadLine goes past it. A second ReadText therefore gets
  // nothing until SkipLine moves on.
  ReadText(t, row);
  EXPECT_EQ(row, "CD");
  ReadText(t, row);
  EXPECT_EQ(row, "");  // the rest of the line stays unread
  SkipLine(t);
  ReadLine(t, row);
  EXPECT_EQ(row, "");  // CR CR LF: an empty line
  ReadLine(t, number);
  EXPECT_EQ(number, "EN");
  for (int i = 0; i < 3; ++i) {
    ReadLine(t, number);
    EXPECT_EQ(number, "");  // after 1Ah every line reads empty
  }
  CloseTextFile(t);
}

// Lines far longer than a read block, and line ends split across two blocks, read as short ones.
TEST_F(RunTimeTest, TextLinesLongerThanAReadBlock) {
  // The first line's CR stands at offset "before". With 4095 the CR is the last byte before offset
  // 4096 and its line feed comes right after; 4094 and 4096 put the pair wholly on one side or the
  // other.
  for (const size_t before : {size_t{4094}, size_t{4095}, size_t{4096}, size_t{20000}}) {
    WriteFile("fases.txt", "01" + std::string(before - 2, 'x') + "\r\nNEXT\r\nEN\r\n");
    pc::PassTime(0);  // an idle point: the program may see the file changed
    TextFile t;
    OpenTextFile(t, "fases.txt");
    ShortString<2> number;
    ShortString<20> name;
    ReadLine(t, number);
    EXPECT_EQ(number, "01") << before;
    ReadLine(t, name);
    EXPECT_EQ(name, "NEXT") << before;
    ReadLine(t, number);
    EXPECT_EQ(number, "EN") << before;
    CloseTextFile(t);
  }
}

TEST_F(RunTimeTest, SecondCodeOfAKeyWithoutCharacterSurvivesAFlush) {
  pc::PushKeystroke(0, 0x4D);  // right arrow
  pc::PushKeystroke('a', 0x1E);
  // A key without a character gives 0 first and keeps its scan code for the next ReadKey. The
  // flush drops the waiting 'a' but not that kept code.
  EXPECT_EQ(ReadKey(), 0);
  FlushKeyboard();
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0x4D);
  EXPECT_FALSE(KeyPressed());
}

TEST_F(RunTimeTest, PendingKeyTestTakesAMillisecondOnlyWhenSpinning) {
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(pc::Clock(), 0u);
  EXPECT_FALSE(KeyPressed());
  // The first test without a key costs no time; a second one straight after it moves the clock on
  // by 1000 microseconds.
  EXPECT_EQ(pc::Clock(), 1000u);
  Delay(5);
  // Delay(5) added 5000, and a test that follows a delay counts as a first one again, so the clock
  // stays at 6000.
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(pc::Clock(), 6000u);
  Delay(0);
  EXPECT_EQ(pc::Clock(), 6000u);
}

TEST_F(RunTimeTest, NumberToTextAndUpCase) {
  // Six characters just hold "-32768"; the seven digits of 1234567 lose their last.
  ShortString<6> s;
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"}, {-5, "-5"}, {32767, "32767"}, {-32768, "-32768"}, {1234567, "123456"}};
  for (const auto& [value, text] : cases) {
    NumberToText(value, s);
    EXPECT_EQ(s, text) << value;
  }
  EXPECT_EQ(UpCase('a'), 'A');
  EXPECT_EQ(UpCase('z'), 'Z');
  EXPECT_EQ(UpCase(0xA4), 0xA4);  // ñ stays
  EXPECT_EQ(UpCase('{'), '{');
}

TEST_F(RunTimeTest, ShortStringLengthFromAFileNeverPassesItsCapacity) {
  ShortString<6> name;
  name.SetLength(200);
  EXPECT_EQ(name.length, 6);
}

TEST_F(RunTimeTest, WriteLineEndsLinesWithCrLf) {
  ClearScreen();
  WriteLine("hola");
  WriteLine();
  EXPECT_EQ(host.console, "hola\r\n\r\n");
  EXPECT_EQ(pc::State().cursorRow, 2);
}

}  // namespace
