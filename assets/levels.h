// "fases.txt": the levels, ten lines each (number, name, eight brick rows of ten characters),
// then "EN". Code page 437 text, lines ended by CR LF. Called by MakeDataFiles.
#pragma once

#include <cstdint>
#include <vector>

namespace assets {

std::vector<uint8_t> MakeLevelFile();

}  // namespace assets
