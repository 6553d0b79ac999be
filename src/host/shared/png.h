// Writing PNG files, one writer for all: the hosts' screenshots, the tool's indexed pictures and
// the data generator's previews and icons.
#pragma once

#include <cstdint>
#include <string>

namespace host {

enum class PngPixels {
  Rgb,      // 3 bytes a pixel
  Rgba,     // 4 bytes a pixel
  Indexed,  // 1 byte a pixel, an entry of the 256 colours of palette
};

struct PngPicture {
  int width = 0, height = 0;
  PngPixels kind = PngPixels::Rgb;
  const uint8_t* pixels = nullptr;        // width x height pixels of kind, the top row first
  const uint8_t (*palette)[3] = nullptr;  // Indexed: 256 colours, 8-bit RGB
  bool zeroTransparent = false;           // Indexed: entry 0 is never drawn
  bool srgb = false;                      // says that the colours are sRGB (the screenshots)
};

// Creates or replaces the file at path, whole or not at all. False, with errno, when the picture
// has no pixels or the file cannot be written (ELOOP: a symbolic link is in its place, which is
// never written through). Unless replace, only a new file is made (EEXIST: the name is taken).
bool WritePngFile(const std::string& path, const PngPicture& picture, bool replace = true);

}  // namespace host
