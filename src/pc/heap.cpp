// The heap: a limit like the DOS machine's, and the size of every block, so that a release with
// another size is caught as the program's fault.
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "pc/internal.h"

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(at, size) ((void)(at), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(at, size) ((void)(at), (void)(size))
#endif

namespace pc {
namespace {

struct LineAlignedDelete {
  void operator()(uint8_t* bytes) const { ::operator delete[](bytes, kLineAlignment); }
};

struct HeapBlock {
  std::unique_ptr<uint8_t[], LineAlignedDelete> bytes;
  uint32_t size = 0;
  uint32_t capacity = 0;  // what bytes can hold: a released block's bytes serve the next one
};

// The blocks' bytes: the program's memory, which it holds by address, so they are no part of the
// machine record (which keeps the limit and what is in use).
struct HeapMemory {
  // The blocks held, but for the newest: the game loads a sprite for every character it draws
  // and releases it at once, which then costs no lookup.
  std::unordered_map<const void*, HeapBlock> blocks;
  HeapBlock newestBlock;  // given last and still held; no bytes when none is
  HeapBlock spareBlock;   // released last, its bytes kept for the next allocation they can hold
};

// Never destroyed, as the machine is not.
HeapMemory& memory = *new HeapMemory;

void CheckSize(const HeapBlock& block, uint32_t size) {
  if (block.size != size) {
    throw Fault{"block of " + std::to_string(block.size) + " bytes released as " +
                std::to_string(size)};
  }
}

}  // namespace

// A released block's bytes serve the next allocation they can hold; until then they are out of
// bounds to the address checker, as a released block's are.
void* HeapAllocate(uint32_t size) {
  Machine& machine = State();
  if (size > machine.heapLimit - machine.heapInUse) return nullptr;
  machine.heapInUse += size;
  HeapMemory& m = memory;
  if (m.newestBlock.bytes) {
    const void* at = m.newestBlock.bytes.get();
    m.blocks.emplace(at, std::move(m.newestBlock));
  }
  HeapBlock& block = m.newestBlock;
  if (m.spareBlock.bytes && m.spareBlock.capacity >= size) {
    block = std::move(m.spareBlock);
    ASAN_UNPOISON_MEMORY_REGION(block.bytes.get(), block.capacity);
    // A block starts as zeroes, whoever had its bytes before.
    std::memset(block.bytes.get(), 0, size);
  } else {
    block.capacity = size == 0 ? 1 : size;
    block.bytes.reset(new (kLineAlignment) uint8_t[block.capacity]());
  }
  block.size = size;
  return block.bytes.get();
}

void HeapRelease(void* at, uint32_t size) {
  HeapMemory& m = memory;
  HeapBlock released;
  if (m.newestBlock.bytes && m.newestBlock.bytes.get() == at) {
    CheckSize(m.newestBlock, size);
    released = std::move(m.newestBlock);
  } else {
    const auto it = m.blocks.find(at);
    if (it == m.blocks.end()) throw Fault{"release of a block the heap never gave"};
    CheckSize(it->second, size);
    released = std::move(it->second);
    m.blocks.erase(it);
  }
  State().heapInUse -= size;
  // The larger of the two is kept.
  if (m.spareBlock.bytes && m.spareBlock.capacity >= released.capacity) return;
  ASAN_POISON_MEMORY_REGION(released.bytes.get(), released.capacity);
  m.spareBlock = std::move(released);
}

void ReleaseHeap() {
  memory = HeapMemory{};
}

bool HeapEmpty() {
  return memory.blocks.empty() && !memory.newestBlock.bytes;
}

}  // namespace pc
