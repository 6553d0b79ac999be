// A picture file: loaded whole, shown and released.
#include "graphics/pictures.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunWithFile("fuzz.dib", data, size, [] {
    ScreenBuffer* picture = nullptr;
    LoadImage("fuzz.dib", 0, picture);
    ShowImage(picture);
    FreeImage(picture);
  });
  return 0;
}
