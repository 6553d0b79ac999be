// The heap: a limit like the DOS machine's, and the size of every block, so that a release with
// another size is caught as the program's fault.
#include <cstring>
#include <string>
#include <utility>

#include "platform/pc/internal.h"

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(at, size) ((void)(at), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(at, size) ((void)(at), (void)(size))
#endif

namespace pc {

// The game loads a sprite for every character it draws and releases it at once: the last block
// released keeps its entry and its bytes for the next allocation they can hold. Until then its
// bytes are out of bounds to the address checker, as a released block's are.
void* HeapAllocate(uint32_t size) {
  Machine& m = State();
  if (size > m.heapLimit - m.heapInUse) return nullptr;
  m.heapInUse += size;
  auto& spare = m.spareBlock;
  if (spare.empty() || spare.mapped().capacity < size) {
    const uint32_t capacity = size == 0 ? 1 : size;
    HeapBlock block{
        std::unique_ptr<uint8_t[], LineAlignedDelete>(new (kLineAlignment) uint8_t[capacity]()),
        size, capacity};
    void* at = block.bytes.get();
    m.blocks.emplace(at, std::move(block));
    return at;
  }
  HeapBlock& block = spare.mapped();
  ASAN_UNPOISON_MEMORY_REGION(block.bytes.get(), block.capacity);
  // A block starts as zeroes, whoever had its bytes before.
  std::memset(block.bytes.get(), 0, size);
  block.size = size;
  void* at = block.bytes.get();
  m.blocks.insert(std::move(spare));
  return at;
}

void HeapRelease(void* block, uint32_t size) {
  Machine& m = State();
  const auto it = m.blocks.find(block);
  if (it == m.blocks.end()) throw Fault{"release of a block the heap never gave"};
  if (it->second.size != size) {
    throw Fault{"block of " + std::to_string(it->second.size) + " bytes released as " +
                std::to_string(size)};
  }
  m.heapInUse -= size;
  auto released = m.blocks.extract(it);
  // The larger of the two is kept.
  if (!m.spareBlock.empty() && m.spareBlock.mapped().capacity >= released.mapped().capacity) {
    return;
  }
  ASAN_POISON_MEMORY_REGION(released.mapped().bytes.get(), released.mapped().capacity);
  m.spareBlock = std::move(released);
}

}  // namespace pc
