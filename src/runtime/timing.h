// The run time's wait: exactly ms milliseconds of machine time (0 returns at once).
#pragma once

#include <cstdint>

void Delay(uint16_t ms);
