/*
 * Draws the display's picture into an SDL window, by a GPU renderer or straight into the window's
 * surface; a null renderer_ selects the second. Update decides whether anything must be drawn,
 * then Compose brings indices_, colours_ and the pointer up to date and leaves in spans_ the
 * columns of each row to redraw. ShowThroughRenderer or ShowOnSurface then turns those spans into
 * colours with PaintRow, scales them into the rectangle FrameFor gives, and puts the overlays on
 * top. Compose has to run before either of them, since they read the spans, sizes and colour table
 * it leaves in the members.
 */
#include "host/window/window_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>

#include "host/shared/picture.h"

namespace host {
namespace {

// A GPU to scale on shows itself by a render node. Without one, creating a GL renderer only to
// find that it rasterises on the CPU would load a whole GL stack (tens of megabytes, a thread for
// each core, tens of milliseconds before the first frame) that then costs more than scaling the
// picture by hand.
bool HasRenderNode() {
  // With an error code given, a /dev/dri that is missing or cannot be opened gives an empty walk
  // instead of an exception, and so the answer false.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

// A render node does not promise a GL driver for it: Mesa may still fall back to the CPU.
bool RasterisesOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  // A renderer that cannot describe itself counts as a CPU one, so the constructor drops it for
  // the window's surface.
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  // The six letters also match SDL's "opengles" and "opengles2". Renderers of other kinds have no
  // GL name to ask for and are judged by SDL's own flag.
  if (std::strncmp(info.name, "opengl", 6) != 0) return (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  // glGetString is looked up through SDL, so nothing here links against GL. It needs a current
  // context, which the renderer just created has made.
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  // Without a name there is no sign of a CPU driver, and the renderer is kept.
  if (name == nullptr) return false;
  const std::string text(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (text.find(soft) != std::string::npos) return true;
  }
  return false;
}

// The overlays' shades, as 8-bit RGB.
constexpr uint8_t kShadeRgb[][3] = {
    {0, 0, 0}, {170, 170, 170}, {255, 255, 85}, {255, 255, 85}, {0, 0, 0}};

// a and b mixed, b weighing weight / 256: each of the four bytes on its own.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
  // weight runs from 0 (all a) to 256 (all b). As keep + weight is 256, a byte's sum is at most
  // 255 * 256 = 65280, which fits in 16 bits; with two bytes handled at a time, 16 bits apart,
  // none carries into its neighbour. Bytes 0 and 255 at weight 128 give 32640 >> 8 = 127.
  const uint32_t keep = 256 - weight;
  const uint32_t even =
      (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  // The other two bytes are moved down before the multiplication, which brings them back up to
  // their own place: no shift follows, and the mask drops the fractions.
  const uint32_t odd =
      (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return even | odd;
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

namespace {

// In the order of Scaling's values: ScalingWord indexes this table by the value and ReadScaling
// casts the index back, so a new scaling needs its word at the same position.
constexpr const char* kScalingWords[] = {"whole", "sharp", "stretch"};

}  // namespace

const char* ScalingWord(Scaling scaling) {
  return kScalingWords[static_cast<size_t>(scaling)];
}

// The match is exact, case included. On failure scaling keeps its old value and only problem is
// written.
bool ReadScaling(std::string_view name, Scaling& scaling, std::string& problem) {
  for (size_t k = 0; k < std::size(kScalingWords); ++k) {
    if (name == kScalingWords[k]) {
      scaling = static_cast<Scaling>(k);
      return true;
    }
  }
  problem = "no scaling " + std::string(name) + " (whole, sharp or stretch)";
  return false;
}

bool ReadAspect(std::string_view name, bool& aspect, std::string& problem) {
  if (name == "on" || name == "off") {
    aspect = name == "on";
    return true;
  }
  problem = "the aspect is on or off, not " + std::string(name);
  return false;
}

// Tries whole numbers across from the widest that fits downwards, and takes the first whose height
// fits too. With aspect on, 1 x 1 (25 > 18) and 2 x 2 (50 > 36) fail the 12 % test while 3 x 4 (50
// against 54) passes, so an area too small for 3 x 4 gets 0 x 0.
void WholeFrameSize(int width, int height, bool aspect, int& frameWidth, int& frameHeight) {
  frameWidth = frameHeight = 0;
  for (int across = std::max(1, width / pc::kScreenWidth); across >= 1; --across) {
    // Down, the whole number nearest to 1.2 times across; taken only within 12 % of it (3 x 4
    // is, 2 x 2 is not: that picture would be flattened by a sixth).
    const int down = aspect ? (across * 6 + 2) / 5 : across;
    // The 12 % test in whole numbers: |down - 1.2 across| > 0.12 * 1.2 across, with both sides
    // multiplied by 125.
    if (aspect && std::abs(5 * down - 6 * across) * 25 > 18 * across) continue;
    if (across * pc::kScreenWidth <= width && down * pc::kScreenHeight <= height) {
      frameWidth = across * pc::kScreenWidth;
      frameHeight = down * pc::kScreenHeight;
      return;
    }
  }
}

// The frame is as wide as the area unless that makes it too tall; then the height decides. With
// the aspect on, 1920 x 1080 first gives a height of 1440, so it becomes 1440 x 1080 at x = 240.
Frame FrameFor(int width, int height, const ViewChoice& choice) {
  if (choice.scaling == Scaling::Whole) {
    int w = 0, h = 0;
    WholeFrameSize(width, height, choice.aspect, w, h);
    // When no whole-number frame fits, Whole goes on below and comes out smoothed, just as Sharp
    // does.
    if (w > 0) return {{(width - w) / 2, (height - h) / 2, w, h}, false};
  }
  int w = width, h = choice.aspect ? width * 3 / 4 : width * 5 / 8;
  if (h > height) {
    h = height;
    w = choice.aspect ? height * 4 / 3 : height * 8 / 5;
  }
  // Even an empty area gives a frame of at least 1 x 1, so those who divide by its size never
  // divide by zero.
  return {{(width - w) / 2, (height - h) / 2, std::max(w, 1), std::max(h, 1)},
          choice.scaling != Scaling::Stretch};
}

// Tries a GPU renderer first, then the window's surface, then SDL's software renderer. On return
// either renderer_ and format_ are both set, or both are null and Update takes the format from the
// surface.
WindowView::WindowView(SDL_Window* window) : window_(window) {
  // A renderer asked for by name (SDL_RENDER_DRIVER) is kept whatever it costs.
  const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (named || HasRenderNode()) {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // A renderer that turns out to work on the CPU is given up here. The pointer must go back to
    // null, as the test below and every later choice of drawing path rest on it.
    if (renderer_ != nullptr && !named && RasterisesOnCpu(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  if (renderer_ == nullptr) {
    // The window's pixels in plain memory, not behind a GL context.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The hint above has to be set before this call, because SDL settles how the window's
    // framebuffer is backed when it first creates it.
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // The surface painters write whole uint32_t pixels, so only a surface of four bytes a pixel
    // will do. Returning here leaves renderer_ null, which selects the surface path from then on.
    if (surface != nullptr && surface->format->BytesPerPixel == 4) return;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) throw std::runtime_error(SDL_GetError());
  }
  // Four bytes a pixel, the layout textures have on every GPU.
  format_ = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
  if (format_ == nullptr) throw std::runtime_error(SDL_GetError());
}

// Nothing is drawn here: the flag makes the next Update draw whole, and several choices before it
// cost one drawing.
void WindowView::Choose(const ViewChoice& choice) {
  choice_ = choice;
  chosenAnew_ = true;
}

// Textures go before the renderer, since SDL frees a renderer's remaining textures along with it
// and their pointers would then dangle. The window is the caller's, and its surface belongs to the
// window, so neither is freed.
WindowView::~WindowView() {
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  for (Shown& shown : shownOverlays_) {
    if (shown.texture != nullptr) SDL_DestroyTexture(shown.texture);
  }
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (format_ != nullptr) SDL_FreeFormat(format_);
}

void WindowView::Update(const pc::DisplayView& display, bool anew,
                        const std::vector<Overlay>& overlays) {
  // Machine time passes only at idle points, so a program that hides the pointer around each
  // of its presents has it hidden at every one: on the real screen it flickered but was seen.
  pc::DisplayView machine = display;
  // changes_ still holds the count of the last picture shown. If that was 10 and the pointer was
  // hidden at 12, then 12 > 10 keeps it in this picture; once changes_ has moved on to 12 or more,
  // it is left out. This must therefore be worked out before changes_ is updated below.
  const bool kept = !machine.pointerShown && machine.pointerShownUntil > changes_;
  machine.pointerShown = machine.pointerShown || kept;
  // A picture that kept the pointer is followed by one without, should it stay hidden.
  const bool overlaysChanged = overlays != overlays_;
  anew = anew || chosenAnew_;
  chosenAnew_ = false;
  // pointerKept_ forces one more drawing even when the display's count stands still; without it, a
  // pointer that stayed hidden would remain on screen.
  if (!anew && !overlaysChanged && shownOnce_ && !pointerKept_ && machine.changes == changes_) {
    return;
  }
  pointerKept_ = kept;
  bool whole = anew || !shownOnce_;
  // The surface is asked for at each drawing because SDL replaces it when the window is resized.
  // Without a usable one, shownOnce_ is cleared so that the next update tries again with the whole
  // picture.
  if (renderer_ == nullptr) {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->format->BytesPerPixel != 4 || surface->w < 1 ||
        surface->h < 1) {
      shownOnce_ = false;
      return;
    }
    // colours_ holds pixels in the surface's format, so a new format needs the table remade, which
    // whole makes Compose do.
    if (format_ == nullptr || format_->format != surface->format->format) {
      if (format_ != nullptr) SDL_FreeFormat(format_);
      format_ = SDL_AllocFormat(surface->format->format);
      if (format_ == nullptr) return;
      whole = true;
    }
  }
  // An overlay that went away or shrank leaves its old pixels over parts of the picture that did
  // not change themselves; only a whole drawing uncovers them.
  if (overlaysChanged) {
    TakeOverlays(overlays);
    whole = true;
  }
  changes_ = machine.changes;
  Compose(machine, whole);
  // A failed drawing leaves shownOnce_ false, so the next update is not skipped and starts from a
  // whole picture.
  shownOnce_ = renderer_ != nullptr ? ShowThroughRenderer(whole) : ShowOnSurface(whole);
}

// Joins a range of columns to what row y already has to redraw. One span is kept for a row, so
// 10..20 and 50..60 become 10..60, with the columns between redrawn too. Empty ranges are turned
// away first, because an end of 0 is the mark for a row with nothing to draw.
void WindowView::Widen(int y, int first, int end) {
  if (first >= end) return;
  Span& span = spans_[static_cast<size_t>(y)];
  if (span.end == 0) {
    span = {first, end};
  } else {
    span = {std::min(span.first, first), std::max(span.end, end)};
  }
}

// Marks the pointer's whole box, transparent pixels included, cut to the picture: the pointer may
// hang over any edge. x and y are in the pointer's own units and are scaled here.
void WindowView::MarkPointer(bool shown, int x, int y) {
  if (!shown) return;
  const int left = x * pointerScale_, top = y * pointerScale_;
  const int first = std::max(left, 0), end = std::min(left + kPointerWidth * pointerScale_, width_);
  const int bottom = std::min(top + kPointerHeight * pointerScale_, height_);
  for (int row = std::max(top, 0); row < bottom; ++row) Widen(row, first, end);
}

// out is the start of the row, not of the span: pixel x goes to out[x]. The pointer is laid on at
// this point and never stored in indices_, so Compose can compare indices_ with the machine's
// picture and a pointer that moves away needs only a repaint.
void WindowView::PaintRow(int y, int first, int end, uint32_t* out) const {
  const uint8_t* row = &indices_[static_cast<size_t>(y) * static_cast<size_t>(width_)];
  for (int x = first; x < end; ++x) out[x] = colours_[row[x]];
  const int left = pointerX_ * pointerScale_, top = pointerY_ * pointerScale_;
  const int py = (y - top) / pointerScale_;
  // y >= top has to be tested on its own: the division rounds towards zero, so at scale 2 the row
  // just above the pointer would also give py = 0.
  if (pointerShown_ && y >= top && py < kPointerHeight) {
    const int right = std::min(end, left + kPointerWidth * pointerScale_);
    for (int x = std::max(first, left); x < right; ++x) {
      const uint8_t c = PointerPixel((x - left) / pointerScale_, py);
      // Colour 0 is the transparent part of the pointer's shape and leaves the picture's pixel as
      // it is.
      if (c != 0) out[x] = pointerColours_[c];
    }
  }
}

// Draws each overlay once into shades and keeps that until the overlays change again. The textures
// start as null and are made by CopyOverlays when first needed; the old ones are destroyed by
// hand, since clearing the vector would not free them.
void WindowView::TakeOverlays(const std::vector<Overlay>& overlays) {
  for (Shown& shown : shownOverlays_) {
    if (shown.texture != nullptr) SDL_DestroyTexture(shown.texture);
  }
  overlays_ = overlays;
  shownOverlays_.clear();
  for (const Overlay& overlay : overlays_) {
    shownOverlays_.push_back({DrawOverlay(overlay), overlay.place, nullptr});
  }
}

// Runs at every drawing on the surface, changed overlays or not, because the picture's changed
// pixels have just been painted over whatever lay there.
void WindowView::PaintOverlays(SDL_Surface* surface, const SDL_Rect& frame, bool whole) {
  uint32_t colours[std::size(kShadeRgb)];
  for (size_t k = 0; k < std::size(kShadeRgb); ++k) {
    colours[k] = SDL_MapRGB(surface->format, kShadeRgb[k][0], kShadeRgb[k][1], kShadeRgb[k][2]);
  }
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  for (const Shown& shown : shownOverlays_) {
    const OverlayPicture& picture = shown.picture;
    const OverlayBox box = PlaceOverlay(picture, shown.place, frame.x, frame.y, frame.w, frame.h);
    // A box may reach past the window, so it is cut to the surface before pixels are written. The
    // shades are still counted from the uncut corner: at scale 2 with box.left -3, column 0 shows
    // the overlay's column 1.
    const int left = std::max(box.left, 0), top = std::max(box.top, 0);
    const int right = std::min(box.left + picture.width * box.scale, surface->w);
    const int bottom = std::min(box.top + picture.height * box.scale, surface->h);
    if (left >= right || top >= bottom) continue;
    for (int y = top; y < bottom; ++y) {
      auto* line = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) *
                                                            static_cast<size_t>(surface->pitch));
      const uint8_t* shades = &picture.shades[static_cast<size_t>((y - box.top) / box.scale) *
                                              static_cast<size_t>(picture.width)];
      for (int x = left; x < right; ++x) line[x] = colours[shades[(x - box.left) / box.scale]];
    }
    // A whole drawing sends the entire window anyway, so the boxes matter only for a partial one.
    if (!whole) changed_.push_back({left, top, right - left, bottom - top});
  }
}

void WindowView::CopyOverlays(const SDL_Rect& frame) {
  for (Shown& shown : shownOverlays_) {
    const OverlayPicture& picture = shown.picture;
    // The texture is kept for later drawings. If it cannot be made, this overlay is left out and
    // tried again next time.
    if (shown.texture == nullptr) {
      shown.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                        picture.width, picture.height);
      if (shown.texture == nullptr) continue;
      std::vector<uint32_t> rgb(picture.shades.size());
      for (size_t k = 0; k < rgb.size(); ++k) {
        const uint8_t* c = kShadeRgb[picture.shades[k]];
        rgb[k] = static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
      }
      SDL_UpdateTexture(shown.texture, nullptr, rgb.data(), picture.width * 4);
    }
    const OverlayBox box = PlaceOverlay(picture, shown.place, frame.x, frame.y, frame.w, frame.h);
    const SDL_Rect to = {box.left, box.top, picture.width * box.scale, picture.height * box.scale};
    SDL_RenderCopy(renderer_, shown.texture, nullptr, &to);
  }
}

// Compares the machine's picture with the copy in indices_ and records the differences in spans_.
// whole is a local copy here: when a new mode or new colours set it, the caller learns of it
// through spans_ covering every row from side to side.
void WindowView::Compose(const pc::DisplayView& machine, bool whole) {
  const bool graphics = machine.mode == pc::kGraphicsMode;
  if (machine.mode != mode_) whole = true;
  mode_ = machine.mode;
  width_ = graphics ? pc::kScreenWidth : kTextWidth;
  height_ = graphics ? pc::kScreenHeight : kTextHeight;
  pointerScale_ = graphics ? 1 : 2;
  const uint8_t* pixels = machine.vram;
  uint8_t rgb[256][3];
  if (graphics) {
    if (whole || std::memcmp(machine.dac, dac_, sizeof dac_) != 0) {
      std::memcpy(dac_, machine.dac, sizeof dac_);
      DacColours(dac_, rgb);
      for (int k = 0; k < 256; ++k)
        colours_[k] = SDL_MapRGB(format_, rgb[k][0], rgb[k][1], rgb[k][2]);
      // Every pixel may show another colour now.
      whole = true;
    }
  } else {
    textDrawn_.resize(static_cast<size_t>(kTextWidth) * kTextHeight);
    // The text screen is drawn again only when its cells differ; otherwise textDrawn_ still holds
    // it from before.
    if (whole || std::memcmp(machine.text, text_, sizeof text_) != 0) {
      std::memcpy(text_, machine.text, sizeof text_);
      DrawTextScreen(text_, textDrawn_.data());
    }
    // The text colours do not depend on the machine, so they are set only on a whole drawing. A
    // change of mode is one, and so this table and the DAC's can share colours_ without either
    // being used in the other's mode.
    if (whole) {
      TextColours(rgb);
      for (int k = 0; k < 256; ++k)
        colours_[k] = SDL_MapRGB(format_, rgb[k][0], rgb[k][1], rgb[k][2]);
    }
    pixels = textDrawn_.data();
  }
  pointerColours_[1] = SDL_MapRGB(format_, 0, 0, 0);
  pointerColours_[2] = SDL_MapRGB(format_, 255, 255, 255);

  const size_t width = static_cast<size_t>(width_);
  indices_.resize(width * static_cast<size_t>(height_));
  // Spans last for one update: all start empty here, and a row that is not widened below is not
  // drawn.
  spans_.assign(static_cast<size_t>(height_), Span{});
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * width;
    uint8_t* shown = &indices_[static_cast<size_t>(y) * width];
    if (whole) {
      std::memcpy(shown, row, width);
      Widen(y, 0, width_);
    } else if (std::memcmp(row, shown, width) != 0) {
      // memcmp has found a difference, so both scans stop inside the row. If columns 5 and 9
      // differ, first is 5 and end is 10, and five bytes are copied.
      int first = 0, end = width_;
      while (row[first] == shown[first]) ++first;
      while (row[end - 1] == shown[end - 1]) --end;
      std::memcpy(shown + first, row + first, static_cast<size_t>(end - first));
      Widen(y, first, end);
    }
  }
  // Where the pointer was and where it is now.
  if (whole || machine.pointerShown != pointerShown_ || machine.pointerX != pointerX_ ||
      machine.pointerY != pointerY_) {
    // The old place has to be marked before the members take the new one, or the old pointer would
    // stay on screen.
    MarkPointer(pointerShown_, pointerX_, pointerY_);
    pointerShown_ = machine.pointerShown;
    pointerX_ = machine.pointerX;
    pointerY_ = machine.pointerY;
    MarkPointer(pointerShown_, pointerX_, pointerY_);
  }
}

bool WindowView::ShowThroughRenderer(bool whole) {
  int w = 0, h = 0;
  if (texture_ != nullptr) SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
  // The picture's size changes with the mode. A new texture holds nothing yet, so every row has to
  // be sent.
  if (texture_ == nullptr || w != width_ || h != height_) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ =
        SDL_CreateTexture(renderer_, format_->format, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    if (texture_ == nullptr) return false;
    whole = true;
  }
  // The rows from the first to the last that changed, from their leftmost to their rightmost
  // changed column.
  const auto width = static_cast<size_t>(width_);
  picture_.resize(width * static_cast<size_t>(height_));
  SDL_Rect box = {width_, height_, 0, 0};
  int right = 0, bottom = 0;
  for (int y = 0; y < height_; ++y) {
    // When whole was set in this method, spans_ knows nothing of it and is passed over.
    const Span span = whole ? Span{0, width_} : spans_[static_cast<size_t>(y)];
    if (span.end == 0) continue;
    PaintRow(y, span.first, span.end, &picture_[static_cast<size_t>(y) * width]);
    box.x = std::min(box.x, span.first);
    box.y = std::min(box.y, y);
    right = std::max(right, span.end);
    bottom = y + 1;
  }
  // One box covers all the spans: row 10 with 5..8 and row 12 with 20..30 give x 5, y 10, 25 x 3.
  // The box also takes in pixels that were not painted now; they are right because picture_ keeps
  // what earlier updates painted there.
  if (bottom > 0) {
    box.w = right - box.x;
    box.h = bottom - box.y;
    SDL_UpdateTexture(texture_, &box,
                      &picture_[static_cast<size_t>(box.y) * width + static_cast<size_t>(box.x)],
                      width_ * 4);
  }
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const Frame shape = FrameFor(w, h, choice_);
  const SDL_Rect& frame = shape.rect;
  SDL_Texture* shown = texture_;
  if (shape.smooth && SDL_RenderTargetSupported(renderer_) == SDL_TRUE) {
    // Enlarged by whole numbers with sharp edges, then the rest of the way smoothly.
    const int across = std::max(1, frame.w / width_) * width_;
    // The largest whole multiple of the picture within the frame, at least the picture itself. A
    // picture 320 wide in a frame 1440 wide is enlarged 4 times to 1280, and the linear step
    // covers only the last 1.125.
    const int down = std::max(1, frame.h / height_) * height_;
    int ew = 0, eh = 0;
    if (enlarged_ != nullptr) SDL_QueryTexture(enlarged_, nullptr, nullptr, &ew, &eh);
    if (enlarged_ == nullptr || ew != across || eh != down) {
      if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
      enlarged_ =
          SDL_CreateTexture(renderer_, format_->format, SDL_TEXTUREACCESS_TARGET, across, down);
      if (enlarged_ != nullptr) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    }
    // If the enlargement cannot be made or drawn into, shown is still texture_ and the picture
    // goes straight to the frame. The target has to be set back to the window before the drawing
    // below.
    if (enlarged_ != nullptr && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      shown = enlarged_;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // After a present the back buffer's contents cannot be relied on, so bars, picture and overlays
  // are all drawn again even when few pixels changed.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, shown, nullptr, &frame);
  CopyOverlays(frame);
  SDL_RenderPresent(renderer_);
  return true;
}

bool WindowView::ShowOnSurface(bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  const Frame shape = FrameFor(surface->w, surface->h, choice_);
  const SDL_Rect& frame = shape.rect;
  // Only pixels still standing from the last drawing allow a partial one: a replaced surface, a
  // moved frame or a picture of another width calls for everything. surface_ is only compared,
  // never read through, as SDL may have freed it.
  whole = whole || surface != surface_ || !SameRect(frame, frame_) || columnsOf_ != width_;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  if (whole) {
    // The bars beside the frame are black; the frame itself is drawn whole below.
    const SDL_Rect bars[] = {
        {0, 0, surface->w, frame.y},
        {0, frame.y + frame.h, surface->w, surface->h - frame.y - frame.h},
        {0, frame.y, frame.x, frame.h},
        {frame.x + frame.w, frame.y, surface->w - frame.x - frame.w, frame.h},
    };
    SDL_FillRects(surface, bars, 4, SDL_MapRGB(surface->format, 0, 0, 0));
    sourceColumn_.resize(static_cast<size_t>(frame.w));
    for (int x = 0; x < frame.w; ++x) {
      // Worked out once for each frame width: with a picture 320 wide in a frame of 960, column 5
      // shows 5 * 320 / 960 = 1.
      sourceColumn_[static_cast<size_t>(x)] = x * width_ / frame.w;
    }
    columnsOf_ = width_;
  }
  changed_.clear();
  if (shape.smooth) {
    SmoothOnSurface(surface, frame, whole);
  } else {
    NearestOnSurface(surface, frame, whole);
  }
  // Comes after the picture, so that the overlays lie over it, and before the update, so that
  // their boxes in changed_ are sent too.
  PaintOverlays(surface, frame, whole);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (!changed_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, changed_.data(), static_cast<int>(changed_.size()));
  }
  // Remembered only once the drawing is done; a return further up leaves the old values.
  surface_ = surface;
  frame_ = frame;
  return true;
}

void WindowView::NearestOnSurface(SDL_Surface* surface, const SDL_Rect& frame, bool whole) {
  row_.resize(static_cast<size_t>(width_));
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  const auto pitch = static_cast<size_t>(surface->pitch);
  for (int y = 0; y < height_; ++y) {
    const Span span = whole ? Span{0, width_} : spans_[static_cast<size_t>(y)];
    if (span.end == 0) continue;
    // Row y of the picture covers the window's rows top..bottom - 1: 3 or 4 of them at 960 x 720,
    // so each pixel is about 1.2 times as tall as it is wide, as on the CRT.
    const int top = frame.y + y * frame.h / height_;
    // This is also the top of row y + 1, so the rows meet with neither gap nor overlap, however
    // the division rounds.
    const int bottom = frame.y + (y + 1) * frame.h / height_;
    // The frame's columns that show the picture's columns span.first..span.end - 1.
    const int first = (span.first * frame.w + width_ - 1) / width_;
    // Both ends are rounded up, to agree with sourceColumn_, which rounds down. With a picture 320
    // wide in a frame of 1000, span 1..2 gives columns 4 to 6: column 3 still shows pixel 0 and
    // column 7 already shows pixel 2.
    const int end = (span.end * frame.w + width_ - 1) / width_;
    // In a frame smaller than the picture, some rows or columns get no pixel of the window at all.
    if (top == bottom || first >= end) continue;
    PaintRow(y, span.first, span.end, row_.data());
    const uint32_t* source = row_.data();
    auto* line = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(top) * pitch) + frame.x;
    for (int x = first; x < end; ++x) line[x] = source[sourceColumn_[static_cast<size_t>(x)]];
    // The other lines of the block are the same, so they are copied instead of scaled again.
    for (int below = top + 1; below < bottom; ++below) {
      auto* copy =
          reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(below) * pitch) + frame.x;
      std::memcpy(copy + first, line + first, static_cast<size_t>(end - first) * 4);
    }
    const SDL_Rect rect = {frame.x + first, top, end - first, bottom - top};
    // A rectangle that starts where the last one ends is joined to it, widened to hold both, which
    // keeps the list given to SDL short.
    if (!changed_.empty() && changed_.back().y + changed_.back().h == top) {
      SDL_Rect& last = changed_.back();
      const int right = std::max(last.x + last.w, rect.x + rect.w);
      last.x = std::min(last.x, rect.x);
      last.w = right - last.x;
      last.h += rect.h;
    } else {
      changed_.push_back(rect);
    }
  }
}

// Works out for each frame column and row which two picture pixels it mixes, repaints the changed
// pixels in picture_, then mixes the part of the frame that shows them.
void WindowView::SmoothOnSurface(SDL_Surface* surface, const SDL_Rect& frame, bool whole) {
  // Frame pixel n of size shows the picture's pixel at n's middle, in the picture enlarged by
  // whole numbers, mixed with the next where that middle falls between two of the picture's.
  const auto blends = [](int size, int pictureSize, std::vector<Blend>& out) {
    const int64_t enlarged = static_cast<int64_t>(std::max(1, size / pictureSize)) * pictureSize;
    const int64_t by = enlarged / pictureSize;
    out.resize(static_cast<size_t>(size));
    for (int n = 0; n < size; ++n) {
      // The middle of frame pixel n in 256ths of an enlarged pixel, less half a pixel so that 0 is
      // the first one's middle. For 2 pixels shown on 5, enlarged is 4 and by is 2: n = 2 gives
      // 384, between enlarged pixels 1 and 2, so picture pixels 0 and 1 are mixed by halves, while
      // the other four frame pixels each show one colour.
      const int64_t at = std::max<int64_t>(0, (2 * n + 1) * enlarged * 128 / size - 128);
      const int64_t first = std::min(at >> 8, enlarged - 1);
      const int64_t second = std::min(first + 1, enlarged - 1);
      Blend& blend = out[static_cast<size_t>(n)];
      blend.first = static_cast<int>(first / by);
      blend.second = static_cast<int>(second / by);
      // Two enlarged pixels from the same picture pixel need no mixing, and a weight of 0 says so
      // to the loops below.
      blend.weight = blend.first == blend.second ? 0 : static_cast<uint32_t>(at & 255);
    }
  };
  if (whole || blendColumns_.size() != static_cast<size_t>(frame.w) ||
      blendRows_.size() != static_cast<size_t>(frame.h)) {
    blends(frame.w, width_, blendColumns_);
    blends(frame.h, height_, blendRows_);
    whole = true;
  }
  // The picture's box of changed pixels, in its colours.
  int top = height_, bottom = 0, left = width_, right = 0;
  const auto width = static_cast<size_t>(width_);
  picture_.resize(width * static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    const Span span = whole ? Span{0, width_} : spans_[static_cast<size_t>(y)];
    if (span.end == 0) continue;
    // picture_ keeps its other pixels from earlier updates, which is needed here: a frame pixel at
    // the edge of a change also mixes in a neighbour that did not change.
    PaintRow(y, span.first, span.end, &picture_[static_cast<size_t>(y) * width]);
    top = std::min(top, y);
    bottom = y + 1;
    left = std::min(left, span.first);
    right = std::max(right, span.end);
  }
  if (bottom == 0) return;
  // A frame pixel is touched when either of its two sources lies in the changed range; the second
  // counts only if it has a weight.
  const auto shows = [](const Blend& b, int from, int to) {
    return (b.first >= from && b.first < to) ||
           (b.weight != 0 && b.second >= from && b.second < to);
  };
  int first = 0, end = frame.w;
  while (first < end && !shows(blendColumns_[static_cast<size_t>(first)], left, right)) ++first;
  while (end > first && !shows(blendColumns_[static_cast<size_t>(end - 1)], left, right)) --end;
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  const auto pitch = static_cast<size_t>(surface->pitch);
  int changedTop = -1, changedBottom = 0;
  for (int y = 0; y < frame.h; ++y) {
    const Blend& row = blendRows_[static_cast<size_t>(y)];
    if (!shows(row, top, bottom)) continue;
    const uint32_t* upper = &picture_[static_cast<size_t>(row.first) * width];
    const uint32_t* lower = &picture_[static_cast<size_t>(row.second) * width];
    auto* line =
        reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(frame.y + y) * pitch) + frame.x;
    // Most neighbours are of one colour, and a mix of one colour is that colour: only where
    // two differ is there anything to mix.
    const auto mixed = [](uint32_t a, uint32_t b, uint32_t weight) {
      return weight == 0 || a == b ? a : Mix(a, b, weight);
    };
    for (int x = first; x < end; ++x) {
      const Blend& column = blendColumns_[static_cast<size_t>(x)];
      const auto a = static_cast<size_t>(column.first), b = static_cast<size_t>(column.second);
      uint32_t colour = mixed(upper[a], upper[b], column.weight);
      // Mixed across first, then down between the two results. With no weight the lower row is not
      // looked at, which spares half the work inside a block.
      if (row.weight != 0) {
        colour = mixed(colour, mixed(lower[a], lower[b], column.weight), row.weight);
      }
      line[x] = colour;
    }
    if (changedTop < 0) changedTop = y;
    changedBottom = y + 1;
  }
  // The sources only move forward down the frame, so the rows touched lie together and one
  // rectangle holds them all.
  if (changedTop >= 0 && first < end) {
    changed_.push_back(
        {frame.x + first, frame.y + changedTop, end - first, changedBottom - changedTop});
  }
}

}  // namespace host
