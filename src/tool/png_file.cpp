/*
 * Writes indexed pictures as PNG files and brings PNG files back as pixels. ReadPng opens the file
 * and lets ReadWithLibpng fill a PngPixels: palette, alpha and indices for an indexed picture,
 * four bytes a pixel for others. It then works out the colours of the indexed ones itself.
 * WriteIndexedPng widens the game's 0 to 63 colour values for the file, and DacValue goes the
 * other way.
 */
#include "tool/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "host/disk/file_writes.h"
#include "host/shared/picture.h"
#include "host/shared/png.h"

namespace tool {
namespace {

// unique_ptr skips the deleter for a null pointer, so a failed fopen does not reach fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports failures by a long jump; everything it touches lives in this record, made
// before the jump point, so nothing with a destructor is skipped.
struct ReadJob {
  std::FILE* file;
  PngPixels* out;
  // One pointer a row into a buffer of out, set only after that buffer has its final size, since a
  // resize may move it.
  std::vector<png_bytep> rows;
};

bool ReadWithLibpng(ReadJob& job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A failure in a later libpng call jumps back here, where both structs are freed and false goes
  // to the caller.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, job.file);
  // Far larger than any picture of the game; a bigger one is not a picture for it.
  png_set_user_limits(png, 4096, 4096);
  png_read_info(png, info);
  PngPixels& out = *job.out;
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  const auto w = static_cast<size_t>(out.width), h = static_cast<size_t>(out.height);
  out.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  // Indexed pictures are read twice: once as indices, once expanded to colours.
  if (out.indexed) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i) {
      out.rgb.insert(out.rgb.end(), {colours[i].red, colours[i].green, colours[i].blue});
    }
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) != 0) {
      out.alpha.assign(alpha, alpha + alphaCount);
    }
    // Spreads indices of 1, 2 or 4 bits to one byte each, which rows of w bytes count on.
    png_set_packing(png);
    out.indices.resize(w * h);
    job.rows.resize(h);
    for (size_t y = 0; y < h; ++y) job.rows[y] = out.indices.data() + y * w;
    png_read_image(png, job.rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
  }
  // Together these bring grey, 16-bit and alpha-less pictures to four 8-bit values a pixel, as the
  // buffer of w * h * 4 assumes; they must be set before png_read_update_info.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  out.rgba.resize(w * h * 4);
  job.rows.resize(h);
  for (size_t y = 0; y < h; ++y) job.rows[y] = out.rgba.data() + y * w * 4;
  png_read_image(png, job.rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

// Rounds 0 to 255 to the nearest of 0 to 63: 128 gives 8191 / 255 = 32, and 255 gives 63.
uint8_t DacValue(uint8_t v) {
  return static_cast<uint8_t>((v * 63 + 127) / 255);
}

void WriteIndexedPng(const std::string& path, const IndexedPicture& picture) {
  uint8_t colours[256][3];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = picture.palette.value + 3 * i;
    if (c[0] > 63 || c[1] > 63 || c[2] > 63) {
      throw std::runtime_error(path + ": palette entry " + std::to_string(i) +
                               " holds a value above 63, which a PNG colour cannot carry");
    }
    for (int k = 0; k < 3; ++k) colours[i][k] = host::ExpandDac(c[k]);
  }
  // The pixel count is compared first, because WritePngFile gets only a bare pointer and the two
  // sizes.
  if (picture.pixels.size() !=
          static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) ||
      !host::WritePngFile(path, {.width = picture.width,
                                 .height = picture.height,
                                 .kind = host::PngPixels::Indexed,
                                 .pixels = picture.pixels.data(),
                                 .palette = colours,
                                 .zeroTransparent = picture.zeroTransparent})) {
    throw std::runtime_error("cannot write " + path + ": " + host::WriteProblem(errno));
  }
}

PngPixels ReadPng(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw std::runtime_error(path + ": cannot be read");
  PngPixels out;
  ReadJob job{file.get(), &out, {}};
  if (!ReadWithLibpng(job)) throw std::runtime_error(path + ": not a PNG file libpng can read");
  if (out.indexed) {
    // The colours of every pixel too, for a palette that is not the game's.
    out.rgba.resize(out.indices.size() * 4);
    for (size_t i = 0; i < out.indices.size(); ++i) {
      const size_t entry = out.indices[i];
      for (size_t k = 0; k < 3; ++k) {
        // An index past the palette's end becomes black: with 16 entries rgb holds 48 bytes, and
        // index 16 would start at 48.
        out.rgba[4 * i + k] = 3 * entry + k < out.rgb.size() ? out.rgb[3 * entry + k] : 0;
      }
      // The alpha list may be shorter than the palette; entries it lacks are opaque.
      out.rgba[4 * i + 3] = entry < out.alpha.size() ? out.alpha[entry] : 0xFF;
    }
  }
  return out;
}

}  // namespace tool
