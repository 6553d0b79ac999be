// The --preview option: PNG pictures of every data file, seen through its palette, and of the
// screens the game composes from them, so the art can be looked at without running the game.
#pragma once

#include <filesystem>
#include <vector>

#include "datafiles.h"

namespace assets {

// Called by the program's main after the files are made: writes PNGs into dir (created if
// needed). Throws std::runtime_error when a PNG cannot be written.
void WritePreview(const std::filesystem::path& dir, const std::vector<DataFile>& files);

}  // namespace assets
