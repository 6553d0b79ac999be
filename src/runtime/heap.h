// Memory blocks of the run time. A request the heap cannot meet ends the program with 203.
#pragma once

#include <cstdint>
#include <source_location>

void* Allocate(uint16_t size, std::source_location where = std::source_location::current());
// Released with the size it was allocated with; any other size is a fault of the program.
void Release(void* block, uint16_t size);
