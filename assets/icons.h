// The --icons option: the program's icon in the hicolor theme's sizes, drawn from the game's own
// sprites (bricks, the ball and the paddle) through the game's palette.
#pragma once

#include <filesystem>
#include <vector>

#include "datafiles.h"

namespace assets {

// The sizes written, in pixels square.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// Called by the program's main after the files are made: writes
// dir/NxN/apps/trompelino.png for every size. Throws std::runtime_error when one cannot be
// written.
void WriteIcons(const std::filesystem::path& dir, const std::vector<DataFile>& files);

}  // namespace assets
