#include "runtime/files.h"

#include <algorithm>

#include "pc/pc.h"
#include "runtime/runerror.h"

namespace {

void Check(uint16_t error, Here where) {
  if (error != 0) RunError(error, where);
}

}  // namespace

void OpenRecordFile(RecordFile& f, std::string_view name, uint16_t recordSize, Here where) {
  Check(pc::FileOpen(name, true, f.handle), where);
  f.recordSize = recordSize;
}

void OpenRecordFileToRead(RecordFile& f, std::string_view name, uint16_t recordSize, Here where) {
  Check(pc::FileOpen(name, false, f.handle), where);
  f.recordSize = recordSize;
}

void SeekRecord(RecordFile& f, int32_t record, Here where) {
  Check(pc::FileSeek(f.handle, static_cast<uint32_t>(record) * f.recordSize), where);
}

void ReadRecord(RecordFile& f, void* record, Here where) {
  ReadBlock(f, record, 1, where);
}

void WriteRecord(RecordFile& f, const void* record, Here where) {
  uint32_t put = 0;
  Check(pc::FileWrite(f.handle, record, f.recordSize, put), where);
  if (put != f.recordSize) RunError(kErrorWriteFailed, where);
}

void ReadBlock(RecordFile& f, void* buffer, uint32_t count, Here where) {
  uint32_t got = 0;
  const uint32_t want = count * f.recordSize;
  Check(pc::FileRead(f.handle, buffer, want, got), where);
  if (got != want) RunError(kErrorReadPastEnd, where);
}

int32_t RecordPosition(const RecordFile& f, Here where) {
  uint32_t at = 0;
  Check(pc::FilePosition(f.handle, at), where);
  return static_cast<int32_t>(at / f.recordSize);
}

bool AtEndOfFile(const RecordFile& f, Here where) {
  uint32_t at = 0, size = 0;
  Check(pc::FilePosition(f.handle, at), where);
  Check(pc::FileSize(f.handle, size), where);
  // In whole records: the bytes of a last, partial record are not a record.
  return at / f.recordSize >= size / f.recordSize;
}

void CloseRecordFile(RecordFile& f, Here where) {
  Check(pc::FileClose(f.handle), where);
  f.handle = -1;
}

namespace {

// The next byte of the text without taking it; false at the end of the text.
bool Peek(TextFile& f, uint8_t& c, Here where) {
  if (f.ended || f.position >= f.size) return false;
  if (f.position < f.blockStart || f.position - f.blockStart >= f.blockLength) {
    uint32_t got = 0;
    Check(pc::FileSeek(f.handle, f.position), where);
    Check(pc::FileRead(f.handle, f.block, sizeof f.block, got), where);
    f.blockStart = f.position;
    f.blockLength = static_cast<uint16_t>(got);
    if (got == 0) return false;
  }
  c = f.block[f.position - f.blockStart];
  if (c == 0x1A) {
    f.ended = true;
    return false;
  }
  return true;
}

}  // namespace

void OpenTextFile(TextFile& f, std::string_view name, Here where) {
  Check(pc::FileOpen(name, false, f.handle), where);
  Check(pc::FileSize(f.handle, f.size), where);
  f.position = 0;
  f.ended = false;
  f.blockStart = 0;
  f.blockLength = 0;
}

void ReadText(TextFile& f, char* chars, uint8_t capacity, uint8_t& length, Here where) {
  // Original: a line ends at a carriage return alone; a line feed is an ordinary character.
  length = 0;
  uint8_t c = 0;
  while (length < capacity && Peek(f, c, where) && c != '\r') {
    chars[length++] = static_cast<char>(c);
    ++f.position;
  }
}

void SkipLine(TextFile& f, Here where) {
  uint8_t c = 0;
  while (Peek(f, c, where)) {
    // Over the rest of the block at once, up to a carriage return, 1Ah or the end of the text.
    const uint8_t* at = f.block + (f.position - f.blockStart);
    const uint8_t* end = f.block + std::min<uint32_t>(f.blockLength, f.size - f.blockStart);
    const uint8_t* stop = std::find_if(at, end, [](uint8_t b) { return b == '\r' || b == 0x1A; });
    f.position += static_cast<uint32_t>(stop - at);
    if (stop == end || !Peek(f, c, where)) continue;  // a block's end, or 1Ah: the text's end
    ++f.position;                                     // past the carriage return
    if (Peek(f, c, where) && c == '\n') ++f.position;
    return;
  }
}

void CloseTextFile(TextFile& f, Here where) {
  Check(pc::FileClose(f.handle), where);
  f.handle = -1;
}
