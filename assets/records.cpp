#include "records.h"

#include <string_view>

namespace assets {
namespace {

struct Record {
  std::string_view name;
  int16_t score;
};

// Modest scores, so that a first game can already get into the table.
constexpr Record kRecords[] = {
    {"TROMPO", 1500}, {"NUBE", 1200}, {"FERRO", 900}, {"BOLITA", 600}, {"PALA", 300}};

}  // namespace

std::vector<uint8_t> MakeRecordFile() {
  std::vector<uint8_t> file;
  for (const Record& r : kRecords) {
    file.push_back(static_cast<uint8_t>(r.name.size()));
    for (size_t i = 0; i < 6; ++i)
      file.push_back(i < r.name.size() ? static_cast<uint8_t>(r.name[i]) : uint8_t{' '});
    const auto score = static_cast<uint16_t>(r.score);
    file.push_back(static_cast<uint8_t>(score & 0xff));
    file.push_back(static_cast<uint8_t>(score >> 8));
  }
  return file;
}

}  // namespace assets
