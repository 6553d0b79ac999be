// Record files and text files of the run time. Every operation is tested as it returns; a
// failure ends the program with the run-time error report at the caller's place.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

#include "runtime/shortstring.h"

using Here = std::source_location;

// A file of fixed-size records, opened for reading and writing at record 0.
struct RecordFile {
  int handle = -1;
  uint16_t recordSize = 1;
};

// Opens an existing file (2 when it does not exist, 5 when it is read-only).
void OpenRecordFile(RecordFile& f, std::string_view name, uint16_t recordSize,
                    Here where = Here::current());
// The same for a file that is only read, so a read-only file opens too; a write to it fails
// with 5.
void OpenRecordFileToRead(RecordFile& f, std::string_view name, uint16_t recordSize,
                          Here where = Here::current());
// To a record number counted from 0; no error past the end.
void SeekRecord(RecordFile& f, int32_t record, Here where = Here::current());
// One record; fewer bytes than a record fail with 100 (read) or 101 (write).
void ReadRecord(RecordFile& f, void* record, Here where = Here::current());
void WriteRecord(RecordFile& f, const void* record, Here where = Here::current());
// count records in one read; fewer fail with 100.
void ReadBlock(RecordFile& f, void* buffer, uint32_t count, Here where = Here::current());
int32_t RecordPosition(const RecordFile& f, Here where = Here::current());
bool AtEndOfFile(const RecordFile& f, Here where = Here::current());
void CloseRecordFile(RecordFile& f, Here where = Here::current());

// A text file read line by line: a line ends at a carriage return; a line feed is an ordinary
// character except right after the carriage return; 1Ah ends the text.
struct TextFile {
  int handle = -1;
  uint32_t size = 0;
  uint32_t position = 0;
  bool ended = false;
  // The bytes from blockStart on, read a block at a time: a long line costs a read per block.
  uint32_t blockStart = 0;
  uint16_t blockLength = 0;
  uint8_t block[4096] = {};
};

void OpenTextFile(TextFile& f, std::string_view name, Here where = Here::current());
// The characters of the current line up to the string's capacity, stopping before a carriage
// return or 1Ah; the rest of the line stays unread. At the end of the text the string is empty.
void ReadText(TextFile& f, char* chars, uint8_t capacity, uint8_t& length,
              Here where = Here::current());
template <uint8_t N>
void ReadText(TextFile& f, ShortString<N>& s, Here where = Here::current()) {
  ReadText(f, s.chars, N, s.length, where);
}
// Past the next carriage return and one line feed right after it.
void SkipLine(TextFile& f, Here where = Here::current());
// ReadText followed by SkipLine.
template <uint8_t N>
void ReadLine(TextFile& f, ShortString<N>& s, Here where = Here::current()) {
  ReadText(f, s, where);
  SkipLine(f, where);
}
void CloseTextFile(TextFile& f, Here where = Here::current());
