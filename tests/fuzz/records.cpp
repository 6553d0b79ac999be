// The record file: the high-score screen with the score the first two bytes give (little-
// endian), which puts it in the table, takes a name and writes the file back.
#include <string>

#include "harness.h"
#include "scores/highscores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const bool pictures = [] {
    fuzz::WriteFile("record.dib", std::string(64000, '\0'));
    fuzz::WriteFile("trompe.pal", std::string(768, '\0'));
    return true;
  }();
  (void)pictures;
  const auto score = static_cast<int16_t>(data[0] | data[1] << 8);
  fuzz::RunWithFile("records.dat", data + 2, size - 2, [score] { HighScoreScreen(score); });
  return 0;
}
