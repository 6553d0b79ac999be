// The heap: a limit like the DOS machine's, and the size of every block, so that a release with
// another size is caught as the program's fault.
#include <string>
#include <unordered_map>

#include "platform/pc/internal.h"

namespace pc {
namespace {

// Never destroyed: blocks still held when the program ends stay reachable, not leaked.
std::unordered_map<void*, uint32_t>& blocks = *new std::unordered_map<void*, uint32_t>;

}  // namespace

void* HeapAllocate(uint32_t size) {
  Machine& m = State();
  if (size > m.heapLimit - m.heapInUse) return nullptr;
  void* block = new uint8_t[size == 0 ? 1 : size];
  blocks[block] = size;
  m.heapInUse += size;
  return block;
}

void HeapRelease(void* block, uint32_t size) {
  const auto it = blocks.find(block);
  if (it == blocks.end()) throw Fault{"release of a block the heap never gave"};
  if (it->second != size) {
    throw Fault{"block of " + std::to_string(it->second) + " bytes released as " +
                std::to_string(size)};
  }
  blocks.erase(it);
  State().heapInUse -= size;
  delete[] static_cast<uint8_t*>(block);
}

void ReleaseAllBlocks() {
  for (const auto& [block, size] : blocks) delete[] static_cast<uint8_t*>(block);
  blocks.clear();
}

}  // namespace pc
