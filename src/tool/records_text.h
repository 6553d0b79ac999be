// The record file as text: one line a record, best first, the score and the name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

// Each record's score and quoted name; the bytes stored after the name only when they are not
// the blanks the game's own file has there.
std::string RecordsText(const std::vector<uint8_t>& file);

// The records of the text, 9 bytes each. Throws std::runtime_error with the file name and line
// of a line that is not a record.
std::vector<uint8_t> RecordsFile(const std::string& text, const std::string& name);

}  // namespace tool
