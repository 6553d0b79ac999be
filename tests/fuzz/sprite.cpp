// A sprite file: loaded and drawn inside the screen, across each of its edges and wholly
// outside it, then released.
#include "graphics/pictures.h"
#include "graphics/sprites.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunWithFile("fuzz.spr", data, size, [] {
    Sprite* sprite = nullptr;
    LoadSprite("fuzz.spr", 0, sprite);
    ScreenBuffer* work = AllocateScreenBuffer();
    constexpr int16_t kPlaces[][2] = {{0, 0},     {150, 90},    {-100, 50},
                                      {300, 50},  {100, -100},  {100, 190},
                                      {319, 199}, {-255, -255}, {-32768, 32767}};
    for (const auto& place : kPlaces) DrawSprite(place[0], place[1], sprite, work);
    PresentBuffer(work);
    FreeImage(work);
    FreeSprite(sprite);
  });
  return 0;
}
