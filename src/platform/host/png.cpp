/*
 * Writes a picture to disk as an 8-bit RGB PNG through libpng's simplified API.
 */
#include <png.h>

#include "platform/host/display.h"

namespace host {

bool WritePng(const std::string& path, const Image& image) {
  // libpng is never told the buffer's length, so a short rgb would be read past its end; 640 x 400
  // needs 768000 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() !=
          static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // Row stride 0 means rows packed without padding.
  const bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

}  // namespace host
