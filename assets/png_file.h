// PNG files of the assets program: the preview and the icons.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace assets {

// pixels holds width x height pixels, row by row, of 3 bytes (RGB) or, with alpha, 4 (RGBA).
// Throws std::runtime_error when the file cannot be written.
void WritePngFile(const std::filesystem::path& path, int width, int height, bool alpha,
                  const std::vector<uint8_t>& pixels);

}  // namespace assets
