// The record file "records.dat", five 9-byte records best first, and the screen that shows it
// and takes the name of a new entry.
#pragma once

#include <cstdint>

#include "runtime/shortstring.h"

// One record as stored: byte 0 the name's length (0..6), bytes 1..6 its characters, bytes 7..8
// the score, signed 16-bit little-endian.
struct HighScoreEntry {
  uint8_t bytes[9];
};

constexpr uint16_t kHighScoreEntrySize = sizeof(HighScoreEntry);

// The name of a record; a length byte above 6 reads as 6. Called by HighScoreScreen.
ShortString<6> EntryName(const HighScoreEntry& entry);
// The score of a record. Called by HighScoreScreen and by PlayGame for the best score.
int16_t EntryScore(const HighScoreEntry& entry);
// A record holding the name and the score; name bytes after the length are 0.
HighScoreEntry MakeEntry(const ShortString<6>& name, int16_t score);

// Called by PlayGame after its end sequence, the screen black and the game's buffers released.
// Puts a score that reaches the fifth record into its place in "records.dat" (written in place),
// shows the table, takes the new entry's name, waits a second and for a key, and fades out.
// Returns with the screen black, the pointer hidden, the file closed and its buffers released.
void HighScoreScreen(int16_t score);
