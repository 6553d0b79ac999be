// Every data file the game reads, made in memory and written into the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assets {

struct DataFile {
  std::string name;  // exactly as the game's lookups expect it
  std::vector<uint8_t> bytes;
};

// The name of the player's record file, which a rebuild must never replace.
inline constexpr const char* kRecordFile = "records.dat";

// Called by the program's main and by the tests: all files, in a fixed order, the same bytes on
// every call. Throws std::runtime_error when a typeface is missing.
std::vector<DataFile> MakeDataFiles();

// Called by the program's main: writes files into dir, creating it if needed. A file that is
// missing or holds other bytes is written beside its final name and then renamed over it, so no
// half-written file is left behind; one that holds its bytes already is left as it is. The record
// file is skipped when dir already holds one under any case of its name (the game looks names up
// without regard to case). Throws std::runtime_error naming the file that could not be written.
void WriteDataFiles(const std::filesystem::path& dir, const std::vector<DataFile>& files);

}  // namespace assets
