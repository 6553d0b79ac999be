#include "host/shared/clip.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "host/shared/picture.h"
#include "pc/pc.h"

namespace host {
namespace {

// The frame of graphics mode as it is; the text screen (drawn 640 x 400) at half its size, each
// pixel the mean of four.
constexpr int kWidth = 320, kHeight = 200;

std::vector<uint8_t> Frame(const pc::DisplayView& view) {
  Image image = CaptureDisplay(view);
  if (image.width == kWidth && image.height == kHeight) return std::move(image.rgb);
  std::vector<uint8_t> rgb(size_t{kWidth} * kHeight * 3);
  const size_t row = size_t(image.width) * 3;
  for (size_t y = 0; y < kHeight; ++y) {
    for (size_t x = 0; x < kWidth; ++x) {
      const uint8_t* p = &image.rgb[2 * y * row + 2 * x * 3];
      for (size_t c = 0; c < 3; ++c) {
        rgb[(y * kWidth + x) * 3 + c] =
            static_cast<uint8_t>((p[c] + p[c + 3] + p[row + c] + p[row + c + 3] + 2) / 4);
      }
    }
  }
  return rgb;
}

int Milliseconds(uint64_t us) {
  return static_cast<int>((us + 500) / 1000);
}

}  // namespace

Video::Video(std::string path, uint64_t fromUs, uint64_t toUs)
    : path_(std::move(path)), fromUs_(fromUs), toUs_(toUs) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) throw std::runtime_error("libwebp is not usable");
  options.anim_params.loop_count = 0;
  options.anim_params.bgcolor = 0xFF000000;
  // A key frame every two to four seconds, so that a player can seek.
  options.kmin = 141;
  options.kmax = 280;
  encoder_ = WebPAnimEncoderNew(kWidth, kHeight, &options);
  if (encoder_ == nullptr) throw std::runtime_error("cannot start the video encoder");
}

Video::~Video() {
  WebPAnimEncoderDelete(encoder_);
}

void Video::Pass(uint64_t from, uint64_t to) {
  from = std::max(from, fromUs_);
  to = std::min(to, toUs_);
  // The refreshes in [from, to): they all show the display as it is now.
  const uint64_t first = (from + pc::kRefreshUs - 1) / pc::kRefreshUs;
  if (failed_ || to <= from || first * pc::kRefreshUs >= to || first < nextFrame_) return;
  nextFrame_ = (to + pc::kRefreshUs - 1) / pc::kRefreshUs;
  const pc::DisplayView view = pc::Display();
  if (shown_ && view.changes == shownChanges_) return;
  shownChanges_ = view.changes;
  std::vector<uint8_t> rgb = Frame(view);
  if (shown_ && rgb == last_) return;
  WebPPicture picture;
  WebPPictureInit(&picture);
  picture.use_argb = 1;
  picture.width = kWidth;
  picture.height = kHeight;
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  // Flat colours compress well at little effort; more is much slower for a few per cent.
  config.method = 1;
  config.quality = 25;
  const bool added = WebPPictureImportRGB(&picture, rgb.data(), kWidth * 3) &&
                     WebPAnimEncoderAdd(encoder_, &picture,
                                        Milliseconds(first * pc::kRefreshUs - fromUs_), &config);
  WebPPictureFree(&picture);
  if (!added) failed_ = true;
  last_ = std::move(rgb);
  shown_ = true;
}

bool Video::Finish(uint64_t end, std::string& problem) {
  end = std::min(end, toUs_);
  if (!shown_) {
    Pass(fromUs_, fromUs_ + pc::kRefreshUs);
    end = std::max(end, fromUs_);
  }
  WebPData data;
  WebPDataInit(&data);
  if (failed_ ||
      !WebPAnimEncoderAdd(encoder_, nullptr, std::max(Milliseconds(end - fromUs_), 1), nullptr) ||
      !WebPAnimEncoderAssemble(encoder_, &data)) {
    problem = std::string("cannot encode the video: ") + WebPAnimEncoderGetError(encoder_);
    WebPDataClear(&data);
    return false;
  }
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(data.bytes, 1, data.size, file) == data.size;
  if (file != nullptr && std::fclose(file) != 0) written = false;
  WebPDataClear(&data);
  if (!written) problem = "cannot write " + path_;
  return written;
}

}  // namespace host
