/*
 * Keeps the captured picture as packed 32-bit pixels and rebuilds it only when the view's change
 * count or the pointer setting differs from the last call.
 */
#include "platform/host/libretro_video.h"

#include "platform/host/display.h"

namespace host {

bool CoreVideo::Update(const pc::DisplayView& view, bool withPointer) {
  if (made_ && view.changes == changes_ && withPointer == pointer_) return false;
  made_ = true;
  changes_ = view.changes;
  pointer_ = withPointer;
  const Image image = CaptureDisplay(view, withPointer);
  width_ = image.width;
  height_ = image.height;
  pixels_.resize(image.rgb.size() / 3);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const uint8_t* rgb = &image.rgb[3 * i];
    // Red goes in bits 16 to 23: (170, 85, 0) becomes 0x00AA5500.
    pixels_[i] = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  }
  return true;
}

}  // namespace host
