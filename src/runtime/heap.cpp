/*
 * Wraps the machine's heap so that a failed allocation ends the program instead of returning null.
 */
#include "runtime/heap.h"

#include "pc/pc.h"
#include "runtime/runerror.h"

void* Allocate(uint16_t size, std::source_location where) {
  void* block = pc::HeapAllocate(size);
  if (block == nullptr) RunError(kErrorOutOfMemory, where);
  return block;
}

void Release(void* block, uint16_t size) {
  pc::HeapRelease(block, size);
}
