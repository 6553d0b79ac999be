// A palette file: loaded, put in the DAC and faded out and in as the screens do.
#include "graphics/palette.h"
#include "graphics/pictures.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunWithFile("fuzz.pal", data, size, [] {
    LoadPalette("fuzz.pal", 0);
    SetPalette(CurrentPalette);
    FadeOut(3);
    FadeIn(3);
  });
  return 0;
}
