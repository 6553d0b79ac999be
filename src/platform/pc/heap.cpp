// The heap: a limit like the DOS machine's, and the size of every block, so that a release with
// another size is caught as the program's fault.
#include <string>

#include "platform/pc/internal.h"

namespace pc {

void* HeapAllocate(uint32_t size) {
  Machine& m = State();
  if (size > m.heapLimit - m.heapInUse) return nullptr;
  HeapBlock block{std::make_unique<uint8_t[]>(size == 0 ? 1 : size), size};
  void* at = block.bytes.get();
  PutReusing(m.blocks, m.spareBlock, at, std::move(block));
  m.heapInUse += size;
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
  TakeOutKeeping(m.blocks, m.spareBlock, it);
  m.heapInUse -= size;
}

}  // namespace pc
