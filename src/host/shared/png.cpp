/*
 * Encodes a picture as a PNG in memory, then puts the bytes in place in one go. WritePngFile
 * prepares the palette and row pointers in a Job, WriteWithLibpng runs libpng on it against a
 * memory stream, and only a complete encoding reaches the disk. A failed encoding therefore leaves
 * an existing file as it was.
 */
#include "host/shared/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/disk/file_writes.h"

namespace host {
namespace {

// libpng reports failures by a long jump: everything it touches is made before the jump point,
// so that nothing with a destructor is skipped.
struct Job {
  std::FILE* file;
  const PngPicture* picture;
  png_color colours[256];
  png_byte alpha[1];
  // Point into the caller's pixels, which must stay in place until the picture is encoded.
  std::vector<png_bytep> rows;
};

bool WriteWithLibpng(Job& job) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // When libpng fails, control comes back here with setjmp returning non-zero. Neither png nor
  // info is changed after this point, so both still hold what has to be freed.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, job.file);
  const PngPicture& p = *job.picture;
  const int type = p.kind == PngPixels::Indexed ? PNG_COLOR_TYPE_PALETTE
                   : p.kind == PngPixels::Rgba  ? PNG_COLOR_TYPE_RGBA
                                                : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8,
               type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (p.kind == PngPixels::Indexed) {
    png_set_PLTE(png, info, job.colours, 256);
    // One alpha value covers palette entry 0 alone; the entries after it stay opaque.
    if (p.zeroTransparent) png_set_tRNS(png, info, job.alpha, 1, nullptr);
  }
  if (p.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  png_write_image(png, job.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngFile(const std::string& path, const PngPicture& picture, bool replace) {
  if (picture.width <= 0 || picture.height <= 0 || picture.pixels == nullptr ||
      (picture.kind == PngPixels::Indexed && picture.palette == nullptr)) {
    return false;
  }
  Job job{};
  job.picture = &picture;
  if (picture.kind == PngPixels::Indexed) {
    // Reads 256 entries whatever the pixels use, so the caller's palette must have them all.
    for (int i = 0; i < 256; ++i) {
      job.colours[i] = {picture.palette[i][0], picture.palette[i][1], picture.palette[i][2]};
    }
  }
  job.alpha[0] = 0;
  const size_t bytes = picture.kind == PngPixels::Rgba ? 4 : picture.kind == PngPixels::Rgb ? 3 : 1;
  // Rows follow each other without padding: an RGB picture 320 wide has one every 960 bytes.
  const size_t row = static_cast<size_t>(picture.width) * bytes;
  job.rows.resize(static_cast<size_t>(picture.height));
  for (size_t y = 0; y < job.rows.size(); ++y) {
    job.rows[y] = const_cast<png_bytep>(picture.pixels + y * row);
  }
  // Made in memory and written as every file is: whole, and never through a link.
  char* encoded = nullptr;
  size_t size = 0;
  bool made = false;
  if (std::FILE* file = ::open_memstream(&encoded, &size); file != nullptr) {
    job.file = file;
    made = WriteWithLibpng(job);
    // The stream's bytes are complete once it is closed.
    made = std::fclose(file) == 0 && made;
  }
  // The stream's buffer comes from malloc and belongs to the caller after fclose; if no stream was
  // opened this holds null, and nothing is freed.
  const std::unique_ptr<char, decltype(&std::free)> owned(encoded, &std::free);
  if (!made) {
    errno = EIO;
    return false;
  }
  const std::string_view written(encoded, size);
  const int error = replace ? host::ReplaceFile(path, written) : host::CreateFile(path, written);
  // Set on success too, where it becomes 0.
  errno = error;
  return error == 0;
}

}  // namespace host
