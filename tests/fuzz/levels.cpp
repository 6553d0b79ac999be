// The level file: every level read as the game reads them, from the start level the first byte
// gives, until "EN" or a hundred levels.
#include "game/levels.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto startLevel = static_cast<int16_t>(data[0] % 16);
  fuzz::RunWithFile("fases.txt", data + 1, size - 1, [startLevel] {
    TextFile file;
    ShortString<2> number;
    ShortString<20> name;
    BrickGrid grid;
    OpenLevelFile(file, startLevel, number);
    for (int level = 0; level < 100 && number.View() != "EN"; ++level) {
      ReadLevel(file, name, grid);
      ReadLineAfterLevel(file, number);
    }
    CloseTextFile(file);
  });
  return 0;
}
