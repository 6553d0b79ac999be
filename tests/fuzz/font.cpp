// A font file, as each of the three fonts: every character of the set and some that are not,
// drawn inside the screen and across its edges.
#include <string_view>

#include "graphics/pictures.h"
#include "harness.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const std::string_view file : {"fuentep.fnt", "fuenteg.fnt", "fuentemp.fnt"}) {
    fuzz::RunWithFile(file, data, size, [] {
      ScreenBuffer* work = AllocateScreenBuffer();
      constexpr std::string_view kText = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ .,a!";
      constexpr int16_t kPlaces[][2] = {{0, 0}, {-20, 190}, {250, -10}, {10, 100}};
      for (const uint8_t font : {uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
        for (const auto& place : kPlaces) DrawText(kText, place[0], place[1], font, work);
      }
      FreeImage(work);
    });
  }
  return 0;
}
