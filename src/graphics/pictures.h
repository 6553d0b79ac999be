// Picture (.dib), sprite (.spr) and palette (.pal) files, and the buffers made from them. Each
// loader opens, positions, reads and closes the file within the call; a missing or short file
// or a failed allocation ends the program with the run-time error report.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/screenbuffer.h"

// A new 64000-byte buffer holding the picture at offset.
void LoadImage(std::string_view name, int32_t offset, ScreenBuffer*& buffer);
// A new sprite block from the record at offset (width, height, pixels).
void LoadSprite(std::string_view name, int32_t offset, Sprite*& sprite);
// CurrentPalette overwritten with the 768 bytes at offset; the DAC is not touched.
void LoadPalette(std::string_view name, int32_t offset);

// The buffer copied to video memory in one block move.
void ShowImage(const ScreenBuffer* buffer);
void CopyBuffer(const ScreenBuffer* source, ScreenBuffer* destination);

// Release 64000 bytes, or width * height + 2 bytes read from the block itself.
void FreeImage(ScreenBuffer* buffer);
void FreeSprite(Sprite* sprite);

// A work buffer of 64000 bytes from the heap, contents undefined; released with FreeImage.
ScreenBuffer* AllocateScreenBuffer();
