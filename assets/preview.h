// The --preview option: PNG pictures of every data file, seen through its palette, a sheet of
// the sprites and one of the fonts, so the art can be looked at without running the game. The
// screens the game composes from them are rendered by the game itself (make screens).
#pragma once

#include <filesystem>
#include <vector>

#include "datafiles.h"

namespace assets {

// Called by the program's main after the files are made: writes PNGs into dir (created if
// needed). Throws std::runtime_error when a PNG cannot be written.
void WritePreview(const std::filesystem::path& dir, const std::vector<DataFile>& files);

}  // namespace assets
