/*
 * Reads pictures, sprites and palettes from files into heap blocks or CurrentPalette, and copies
 * whole screens. The caller owns each block and returns it through the matching free function,
 * which must pass Release the size that was allocated.
 */
#include "graphics/pictures.h"

#include <cstring>

#include "pc/services.h"
#include "runtime/files.h"
#include "runtime/heap.h"

Palette CurrentPalette = {};

namespace {

// The constant exists for its initializer, which hands CurrentPalette over during static
// initialisation.
[[maybe_unused]] const bool kZeroed = pc::ZeroedAtBoot(CurrentPalette);

constexpr uint16_t kScreenBytes = 64000;

// With a record size of 1, the seek offset counts bytes.
void OpenAt(RecordFile& f, std::string_view name, int32_t offset) {
  OpenRecordFileToRead(f, name, 1);
  SeekRecord(f, offset);
}

}  // namespace

void LoadImage(std::string_view name, int32_t offset, ScreenBuffer*& buffer) {
  RecordFile f;
  OpenAt(f, name, offset);
  buffer = static_cast<ScreenBuffer*>(Allocate(kScreenBytes));
  ReadBlock(f, buffer->pixel, kScreenBytes);
  CloseRecordFile(f);
}

void LoadSprite(std::string_view name, int32_t offset, Sprite*& sprite) {
  RecordFile f;
  OpenAt(f, name, offset);
  uint8_t width = 0, height = 0;
  ReadRecord(f, &width);
  ReadRecord(f, &height);
  // The largest sprite, 255 x 255, has 65025 pixels; with the two size bytes that is 65027, which
  // still fits 16 bits.
  const auto pixels = static_cast<uint16_t>(width * height);
  sprite = static_cast<Sprite*>(Allocate(static_cast<uint16_t>(pixels + 2)));
  sprite[0] = width;
  sprite[1] = height;
  ReadBlock(f, sprite + 2, pixels);
  CloseRecordFile(f);
}

void LoadPalette(std::string_view name, int32_t offset) {
  RecordFile f;
  OpenAt(f, name, offset);
  ReadBlock(f, CurrentPalette.value, sizeof CurrentPalette.value);
  CloseRecordFile(f);
}

void ShowImage(const ScreenBuffer* buffer) {
  pc::WriteVideoMemory(0, buffer->pixel, kScreenBytes);
}

void CopyBuffer(const ScreenBuffer* source, ScreenBuffer* destination) {
  std::memcpy(destination->pixel, source->pixel, kScreenBytes);
}

ScreenBuffer* AllocateScreenBuffer() {
  return static_cast<ScreenBuffer*>(Allocate(kScreenBytes));
}

void FreeImage(ScreenBuffer* buffer) {
  Release(buffer, kScreenBytes);
}

// Bytes 0 and 1 must still hold the loaded size.
void FreeSprite(Sprite* sprite) {
  Release(sprite, static_cast<uint16_t>(sprite[0] * sprite[1] + 2));
}
