// A save state of the libretro core, as a frontend hands one over. The checksum and the name of
// the data are made right for each input, so that what lies behind them is what is fuzzed: a
// state taken is read back whole, its runs adding up to its frames.
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "host/libretro/libretro_states.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> state(data, data + size);
  constexpr size_t kLengthAt = 16, kNameAt = 24;
  host::DataName name{};
  if (size >= kNameAt + name.size()) {
    std::memcpy(name.data(), data + kNameAt, name.size());
    uint64_t length = 0;
    for (size_t i = 0; i < 8; ++i) length |= uint64_t{data[kLengthAt + i]} << (8 * i);
    if (length >= kNameAt + name.size() + 4 && length <= size) {
      const uLong crc =
          ::crc32(::crc32(0L, Z_NULL, 0), state.data(), static_cast<uInt>(length - 4));
      for (size_t i = 0; i < 4; ++i) state[length - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
  }
  host::StateView view;
  std::string why;
  if (!host::ReadState(state.data(), state.size(), name, view, why)) return 0;
  uint64_t frames = 0;
  host::ForEachRun(view, [&frames](const host::FrameInput& frame, uint64_t count) {
    if (count == 0 || (frame.absolute && !frame.move)) __builtin_trap();
    frames += count;
  });
  if (frames != view.head.frames) __builtin_trap();
  return 0;
}
