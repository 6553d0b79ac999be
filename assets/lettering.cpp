/*
 * Turns text into 8-bit coverage masks with FreeType and paints such masks on a canvas in palette
 * colours. A Typefaces keeps the library and its faces open for its lifetime; Render rasterises a
 * line, repeats that with a narrower squeeze while it is too wide, then crops it sideways into a
 * Mask. Painting needs only the Mask and works from back to front, so later layers cover earlier
 * ones. Render is const, yet it sets size and transform on the shared faces, so calls on one
 * Typefaces must not overlap.
 */
#include "lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace assets {
namespace {

// Render casts Face to an index into this list, so the order must match the enum.
constexpr const char* kFaceFiles[] = {"DejaVuSans-Bold.ttf", "DejaVuSansCondensed-Bold.ttf"};
constexpr int kFaces = 2;

// The ink a text leaves at one size and squeeze, before cropping.
struct Raster {
  // ink_x1 below ink_x0 means that no pixel was inked.
  int width = 0, height = 0, baseline = 0, ink_x0 = 0, ink_x1 = -1;
  std::vector<uint8_t> coverage;
};

}  // namespace

struct Typefaces::State {
  FT_Library library = nullptr;
  FT_Face faces[kFaces] = {};
  // Render divides the wanted capital height by this: at 0.75, capitals of 30 pixels need size 40.
  float cap_ratio[kFaces] = {};  // capital height per pixel of size

  Raster Rasterise(int face, std::string_view text, float size, float squeeze,
                   float tracking) const {
    FT_Face f = faces[face];
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is one pixel.
    FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72);
    // The matrix is 16.16 fixed point. Only x is scaled, so a squeeze never changes the height of
    // the capitals.
    FT_Matrix matrix{static_cast<FT_Fixed>(std::lround(squeeze * 65536.0f)), 0, 0, 0x10000};
    FT_Set_Transform(f, &matrix, nullptr);
    const int ascent = static_cast<int>(std::ceil(size * cap_ratio[face])) + 1;
    // Height and baseline depend on size and face, not on the letters present, so equal sizes line
    // up.
    const int descent = static_cast<int>(std::ceil(size * 0.24f)) + 1;
    Raster r;
    r.baseline = ascent;
    r.height = ascent + descent;
    // A generous guess of 1.2 times the size per letter; ink that still falls outside is clipped
    // below.
    r.width =
        static_cast<int>(std::ceil((size * 1.2f + tracking) * static_cast<float>(text.size()))) + 8;
    r.coverage.assign(static_cast<size_t>(r.width * r.height), 0);
    r.ink_x0 = r.width;
    float pen = 2.0f;
    for (const char ch : text) {
      // The cast keeps characters above 127 from becoming negative codes. Light hinting adjusts
      // shapes vertically only.
      if (FT_Load_Char(f, static_cast<unsigned char>(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT))
        throw std::runtime_error(std::string("cannot render the character ") + ch);
      const FT_GlyphSlot g = f->glyph;
      const int gx = static_cast<int>(std::lround(pen)) + g->bitmap_left;
      const int gy = r.baseline - g->bitmap_top;
      for (unsigned row = 0; row < g->bitmap.rows; ++row)
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
          const uint8_t a = g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col];
          const int x = gx + static_cast<int>(col), y = gy + static_cast<int>(row);
          if (!a || x < 0 || y < 0 || x >= r.width || y >= r.height) continue;
          uint8_t& dst = r.coverage[static_cast<size_t>(x + y * r.width)];
          // Where neighbouring letters overlap, the stronger coverage wins, so a faint edge cannot
          // erase a stem.
          dst = std::max(dst, a);
          r.ink_x0 = std::min(r.ink_x0, x);
          r.ink_x1 = std::max(r.ink_x1, x);
        }
      // The unhinted advance, scaled by the squeeze: hinted advances round each letter's step
      // and open uneven gaps in squeezed text.
      pen += static_cast<float>(g->linearHoriAdvance) / 65536.0f * squeeze + tracking;
    }
    return r;
  }
};

uint8_t Mask::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return coverage[static_cast<size_t>(x + y * width)];
}

Typefaces::Typefaces() : state_(std::make_unique<State>()) {
  if (FT_Init_FreeType(&state_->library)) throw std::runtime_error("FreeType would not start");
  for (int i = 0; i < kFaces; ++i) {
    const std::filesystem::path file = std::filesystem::path(TROMPELINO_FONT_DIR) / kFaceFiles[i];
    if (FT_New_Face(state_->library, file.c_str(), 0, &state_->faces[i]))
      throw std::runtime_error("missing typeface " + file.string() +
                               " (Debian package fonts-dejavu-core)");
    FT_Face f = state_->faces[i];
    // Measured unhinted at 100 pixels, before any text is rendered. Metrics are in 1/64 pixel: a
    // height of 4800 is 75 pixels, a ratio of 0.75.
    FT_Set_Char_Size(f, 0, 100 * 64, 72, 72);
    FT_Load_Char(f, 'H', FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    state_->cap_ratio[i] = static_cast<float>(f->glyph->metrics.height) / 64.0f / 100.0f;
  }
}

// Faces go first, because closing the library also frees the faces it still holds.
Typefaces::~Typefaces() {
  for (FT_Face f : state_->faces)
    if (f) FT_Done_Face(f);
  if (state_->library) FT_Done_FreeType(state_->library);
}

Mask Typefaces::Render(Face face, std::string_view text, float cap, int max_width,
                       float tracking) const {
  const int index = static_cast<int>(face);
  const float size = cap / state_->cap_ratio[index];
  float squeeze = 1.0f;
  Raster r = state_->Rasterise(index, text, size, squeeze, tracking);
  // At most eight corrections, each measured on real ink because rounding keeps the width from
  // scaling exactly. Ink 200 wide with a limit of 150 multiplies the squeeze by 0.75 - 0.01 =
  // 0.74.
  for (int tries = 0; max_width > 0 && r.ink_x1 - r.ink_x0 + 1 > max_width && tries < 8; ++tries) {
    squeeze *= static_cast<float>(max_width) / static_cast<float>(r.ink_x1 - r.ink_x0 + 1) - 0.01f;
    r = state_->Rasterise(index, text, size, squeeze, tracking * squeeze);
  }
  Mask m;
  m.baseline = r.baseline;
  m.height = r.height;
  // Empty or blank text gives one clear column, so a mask is never zero wide.
  if (r.ink_x1 < r.ink_x0) {
    m.width = 1;
    m.coverage.assign(static_cast<size_t>(m.height), 0);
    return m;
  }
  m.width = r.ink_x1 - r.ink_x0 + 1;
  m.coverage.resize(static_cast<size_t>(m.width * m.height));
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      m.coverage[static_cast<size_t>(x + y * m.width)] =
          r.coverage[static_cast<size_t>(x + r.ink_x0 + y * r.width)];
  return m;
}

namespace {

constexpr uint8_t kInk = 100;  // coverage from which a pixel counts as letter

// True within one pixel of a letter, diagonals included. The ring therefore reaches one pixel
// outside the mask, which is why the loops below run from -1 to width and height.
bool Near(const Mask& m, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (m.At(x + dx, y + dy) >= kInk) return true;
  return false;
}

}  // namespace

void DrawLettering(Canvas& c, const Mask& m, int x, int y, const LetterStyle& s) {
  const bool ringed = s.outline >= 0;
  // Shadow and side take the outlined silhouette when there is a ring, so they stay joined to it.
  auto solid = [&](int mx, int my) { return ringed ? Near(m, mx, my) : m.At(mx, my) >= kInk; };
  if (s.shadow >= 0)
    for (int my = -1; my <= m.height; ++my)
      for (int mx = -1; mx <= m.width; ++mx)
        if (solid(mx, my))
          c.Set(x + mx + s.shadow_dx, y + my + s.shadow_dy, static_cast<uint8_t>(s.shadow));
  // The deepest layer comes first and nearer ones cover it. With depth 4 the shade rises from 0.27
  // at k = 4 to 0.63 at k = 1.
  for (int k = s.depth; k >= 1; --k) {
    const float t = 0.15f + 0.6f * (1.0f - static_cast<float>(k) / static_cast<float>(s.depth + 1));
    for (int my = -1; my <= m.height; ++my)
      for (int mx = -1; mx <= m.width; ++mx)
        if (solid(mx, my)) c.Set(x + mx + k, y + my + k, s.side.Dither(t, x + mx + k, y + my + k));
  }
  if (ringed)
    for (int my = -1; my <= m.height; ++my)
      for (int mx = -1; mx <= m.width; ++mx)
        if (Near(m, mx, my)) c.Set(x + mx, y + my, static_cast<uint8_t>(s.outline));
  // At least 1, to avoid dividing by zero; rows below the baseline are clamped to the bottom
  // shade.
  const float span = static_cast<float>(std::max(1, m.baseline - 1));
  for (int my = 0; my < m.height; ++my)
    for (int mx = 0; mx < m.width; ++mx) {
      const uint8_t a = m.At(mx, my);
      // Over a ring, fainter edge pixels are kept too, since they are darkened to blend with it.
      if (a < (ringed ? 40 : kInk)) continue;
      const float along = std::clamp(static_cast<float>(my) / span, 0.0f, 1.0f);
      float t = s.top + (s.bottom - s.top) * along;
      // Soft edges take a darker face colour, which stands in for blending with the ring.
      if (a < 230) t *= 0.45f + 0.55f * static_cast<float>(a) / 255.0f;
      c.Set(x + mx, y + my, s.face.Dither(t, x + mx, y + my));
    }
}

// Uses the baseline as the height, so descents may hang below the middle. A mask wider than b
// starts left of it.
void DrawLetteringCentred(Canvas& c, const Mask& m, Box b, const LetterStyle& style) {
  const int x = b.x0 + (b.Width() - m.width) / 2;
  const int y = b.y0 + (b.Height() - m.baseline) / 2;
  DrawLettering(c, m, x, y, style);
}

}  // namespace assets
