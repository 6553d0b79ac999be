// "records.dat": five records of 9 bytes (name length, six name bytes, signed 16-bit score,
// little-endian), best first. Called by MakeDataFiles; written only where none exists yet.
#pragma once

#include <cstdint>
#include <vector>

namespace assets {

std::vector<uint8_t> MakeRecordFile();

}  // namespace assets
