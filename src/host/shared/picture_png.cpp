/*
 * Passes an Image to the PNG writer as sRGB pixels, after checking that its bytes match its
 * dimensions: the writer gets a bare pointer and cannot tell where the pixels end.
 */
#include "host/shared/picture.h"
#include "host/shared/png.h"

#include <cerrno>

namespace host {

bool WritePng(const std::string& path, const Image& image, bool replace) {
  if (image.rgb.size() !=
      static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
    errno = EINVAL;
    return false;
  }
  return WritePngFile(path,
                      {.width = image.width,
                       .height = image.height,
                       .kind = PngPixels::Rgb,
                       .pixels = image.rgb.data(),
                       .srgb = true},
                      replace);
}

}  // namespace host
