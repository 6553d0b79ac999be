/*
 * Draws the emulated display's picture in the window and skips the work when nothing on it
 * changed. Update compares the machine's display with the copy kept from the last drawing, takes a
 * new copy, and passes the captured picture to Show. The constructor has settled which way it goes
 * from there: through a renderer and its streaming texture, or, with renderer_ null, into the
 * window's own surface. The surface path also remembers its last surface, frame and picture, so
 * that it can rewrite only the rows that differ.
 */
#include "platform/host/window_view.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace host {
namespace {

// A GL renderer that rasterises on the CPU costs far more than scaling the picture by hand.
bool RasterisesOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  // The name alone does not tell how a GL driver draws, so only those go on to the string test;
  // for the others SDL's own software flag decides.
  if (std::strncmp(info.name, "opengl", 6) != 0) return (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  // glGetString answers for the current context, so the renderer's must be current here. Without
  // an answer the renderer is kept.
  const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (name == nullptr) return false;
  const std::string text(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (text.find(soft) != std::string::npos) return true;
  }
  return false;
}

// Each channel drops the low bits the format has no room for, then moves to its place; Amask makes
// the pixel opaque where the format has alpha.
uint32_t Pack(const SDL_PixelFormat& f, const uint8_t* rgb) {
  return static_cast<uint32_t>(rgb[0] >> f.Rloss) << f.Rshift |
         static_cast<uint32_t>(rgb[1] >> f.Gloss) << f.Gshift |
         static_cast<uint32_t>(rgb[2] >> f.Bloss) << f.Bshift | f.Amask;
}

size_t RowBytes(const Image& image) {
  return static_cast<size_t>(image.width) * 3;
}

}  // namespace

// A 1000 x 600 area first gives 1000 x 750, which is too tall, so the height rules: 800 x 600 at x
// = 100, y = 0. Width and height stay at least 1, so later divisions by them hold.
SDL_Rect FrameIn(int width, int height) {
  int w = width, h = width * 3 / 4;
  if (h > height) {
    h = height;
    w = height * 4 / 3;
  }
  return {(width - w) / 2, (height - h) / 2, std::max(w, 1), std::max(h, 1)};
}

WindowView::WindowView(SDL_Window* window) : window_(window) {
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  // A renderer asked for by name (SDL_RENDER_DRIVER) is kept whatever it costs.
  if (renderer_ != nullptr &&
      (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr || !RasterisesOnCpu(renderer_))) {
    return;
  }
  // The renderer has to go first: SDL does not let a window's surface be used together with a
  // renderer on the same window.
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  // The window's pixels in plain memory, not behind yet another CPU-bound GL context.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // ShowOnSurface stores whole 32-bit pixels, so a surface of another depth is left to SDL's
  // software renderer.
  if (surface != nullptr && surface->format->BytesPerPixel == 4) return;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) throw std::runtime_error(SDL_GetError());
}

WindowView::~WindowView() {
  // The texture goes before its renderer, since destroying a renderer frees its textures too.
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
}

bool WindowView::StillShown(const pc::DisplayView& m) const {
  const Shown& s = *lastMachine_;
  // Equal counters settle it at once. A different counter only means something may have changed,
  // so the contents decide, small fields first and video memory last.
  if (s.changes == m.changes) return true;
  return s.mode == m.mode && s.pointerShown == m.pointerShown && s.pointerX == m.pointerX &&
         s.pointerY == m.pointerY && std::memcmp(s.dac, m.dac, sizeof s.dac) == 0 &&
         std::memcmp(s.text, m.text, sizeof s.text) == 0 &&
         std::memcmp(s.vram, m.vram, sizeof s.vram) == 0;
}

void WindowView::Take(const pc::DisplayView& m) {
  Shown& s = *lastMachine_;
  s.changes = m.changes;
  s.mode = m.mode;
  s.pointerShown = m.pointerShown;
  s.pointerX = m.pointerX;
  s.pointerY = m.pointerY;
  std::memcpy(s.dac, m.dac, sizeof s.dac);
  std::memcpy(s.text, m.text, sizeof s.text);
  std::memcpy(s.vram, m.vram, sizeof s.vram);
}

void WindowView::Update(const pc::DisplayView& machine, bool anew) {
  if (!anew && StillShown(machine)) return;
  Take(machine);
  Show(CaptureDisplay(machine, true), anew);
}

void WindowView::Show(Image image, bool anew) {
  if (renderer_ != nullptr) {
    ShowThroughRenderer(image);
  } else {
    ShowOnSurface(std::move(image), anew);
  }
}

void WindowView::ShowThroughRenderer(const Image& image) {
  int w = 0, h = 0;
  if (texture_ != nullptr) SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
  // The texture is made again only when the picture's size changes.
  if (texture_ == nullptr || w != image.width || h != image.height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 image.width, image.height);
    if (texture_ == nullptr) return;
  }
  // Four bytes a pixel, the layout textures have on every GPU.
  pixels_.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const uint8_t* rgb = &image.rgb[3 * i];
    pixels_[i] = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]};
  }
  SDL_UpdateTexture(texture_, nullptr, pixels_.data(), image.width * 4);
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const SDL_Rect frame = FrameIn(w, h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // The back buffer's contents are not kept after a present, so the bars beside the frame are
  // painted each time.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &frame);
  SDL_RenderPresent(renderer_);
}

void WindowView::ShowOnSurface(Image image, bool anew) {
  // Asked for at each drawing, because SDL replaces the surface when the window is resized.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4 || surface->w < 1 ||
      surface->h < 1) {
    return;
  }
  const SDL_Rect frame = FrameIn(surface->w, surface->h);
  // Rows may be skipped only if the last picture still stands at the same place and size. Equal
  // sizes also keep the row comparison below within shown_.rgb. The first drawing is always whole,
  // as surface_ starts null.
  anew = anew || surface != surface_ || frame.x != frame_.x || frame.y != frame_.y ||
         frame.w != frame_.w || frame.h != frame_.h || image.width != shown_.width ||
         image.height != shown_.height;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (anew) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    sourceColumn_.resize(static_cast<size_t>(frame.w));
    for (int x = 0; x < frame.w; ++x) {
      // With 320 columns in a 960-wide frame, x = 0, 1 and 2 take column 0 and x = 3 takes column
      // 1.
      sourceColumn_[static_cast<size_t>(x)] = x * image.width / frame.w;
    }
  }
  row_.resize(static_cast<size_t>(frame.w));
  changed_.clear();
  const size_t rowBytes = RowBytes(image);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* source = &image.rgb[static_cast<size_t>(y) * rowBytes];
    if (!anew &&
        std::memcmp(source, &shown_.rgb[static_cast<size_t>(y) * rowBytes], rowBytes) == 0) {
      continue;
    }
    // Row y of the picture covers the window's rows top..bottom - 1: 3 or 4 of them at 960 x 720,
    // so each pixel is about 1.2 times as tall as it is wide, as on the CRT.
    const int top = frame.y + y * frame.h / image.height;
    const int bottom = frame.y + (y + 1) * frame.h / image.height;
    if (top == bottom) continue;
    for (size_t x = 0; x < row_.size(); ++x) {
      row_[x] = Pack(*surface->format, source + 3 * static_cast<size_t>(sourceColumn_[x]));
    }
    for (int line = top; line < bottom; ++line) {
      // Lines are pitch bytes apart, which may be more than the width times 4.
      auto* target = static_cast<uint8_t*>(surface->pixels) +
                     static_cast<size_t>(line) * static_cast<size_t>(surface->pitch) +
                     static_cast<size_t>(frame.x) * 4;
      std::memcpy(target, row_.data(), row_.size() * 4);
    }
    // Neighbouring rows join into one rectangle: rows of 3 and 4 lines one below the other become
    // one of 7.
    if (!changed_.empty() && changed_.back().y + changed_.back().h == top) {
      changed_.back().h += bottom - top;
    } else {
      changed_.push_back({frame.x, top, frame.w, bottom - top});
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // A whole drawing also blackened the bars, which lie outside the changed rectangles.
  if (anew) {
    SDL_UpdateWindowSurface(window_);
  } else if (!changed_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, changed_.data(), static_cast<int>(changed_.size()));
  }
  surface_ = surface;
  frame_ = frame;
  shown_ = std::move(image);
}

}  // namespace host
