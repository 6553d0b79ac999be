// Lettering rasterised from the DejaVu typefaces with FreeType, and painted in palette colours:
// a shaded face, with an optional outline, drop shadow and extruded side. Called by the makers
// of pictures, end pictures and the two larger fonts; drawing changes only the given canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "palette.h"

namespace assets {

// Coverage 0..255 of a rasterised text, cropped to its ink horizontally.
struct Mask {
  int width = 0;
  int height = 0;
  int baseline = 0;  // row of the text's baseline: rows 0..baseline-1 hold the capitals
  std::vector<uint8_t> coverage;

  uint8_t At(int x, int y) const;
};

enum class Face { kBold, kCondensed };

// Loaded once by MakeDataFiles and handed to every maker that letters something. Throws
// std::runtime_error naming the file when a typeface is missing.
class Typefaces {
 public:
  Typefaces();
  ~Typefaces();
  Typefaces(const Typefaces&) = delete;
  Typefaces& operator=(const Typefaces&) = delete;

  // text with capitals cap pixels high; squeezed sideways until no wider than max_width (0: no
  // limit); tracking adds pixels between letters. The mask spans from the top of the capitals to
  // the lowest descent of the face, so texts of one size share a baseline.
  Mask Render(Face face, std::string_view text, float cap, int max_width = 0,
              float tracking = 0.0f) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

struct LetterStyle {
  Ramp face{};          // the letters' colours
  float top = 1.0f;     // shade of the face at the top of the capitals...
  float bottom = 0.5f;  // ...and at the baseline
  int outline = -1;     // index of a one-pixel ring around the letters, -1 for none
  int shadow = -1;      // index of a drop shadow, -1 for none
  int shadow_dx = 1, shadow_dy = 1;
  int depth = 0;  // extruded side toward the lower right, in pixels
  Ramp side{};    // its colours, dark at the back
};

// Letters the mask with its top-left corner at (x, y).
void DrawLettering(Canvas& c, const Mask& m, int x, int y, const LetterStyle& style);
// Letters the mask centred in b (its capitals, not its descent).
void DrawLetteringCentred(Canvas& c, const Mask& m, Box b, const LetterStyle& style);

}  // namespace assets
