// The 8 x 16 console font of the text screen: one glyph for each CP437 code, rows top first, the
// leftmost pixel in bit 7. Generated at build time from the packaged console fonts; read by the
// display capture.
#pragma once

#include <cstdint>

namespace host {

extern const uint8_t kConsoleFont[256][16];

}  // namespace host
