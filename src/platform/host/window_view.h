// What the window shows: the display's picture scaled into the window with the 4:3 aspect of a
// CRT, sharp (each pixel a block) and letterboxed. A GPU scales it where there is one; without
// one the picture is scaled straight into the window's own pixels, only the rows that changed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/display.h"
#include "platform/pc/pc.h"

namespace host {

// The 4:3 frame, as large as fits, centred in a width x height area. Used for drawing and by the
// window host to map the system cursor to screen pixels and back.
SDL_Rect FrameIn(int width, int height);

class WindowView {
 public:
  // Called once by the window host with its new window. Throws std::runtime_error when nothing
  // can draw into it.
  explicit WindowView(SDL_Window* window);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // Called by the window host at idle points: when the display changed since it was last shown,
  // or with anew set when the window must be drawn whole (exposed, resized, full screen
  // toggled), the picture goes on screen.
  void Update(const pc::DisplayView& machine, bool anew);

 private:
  // What the window last showed, to redraw only when the display changed.
  struct Shown {
    uint64_t changes = 0;
    uint8_t mode = 0;
    uint8_t vram[pc::kVideoBytes] = {};
    uint8_t dac[pc::kDacBytes] = {};
    pc::TextRow text[pc::kTextRows] = {};
    bool pointerShown = false;
    int pointerX = 0;
    int pointerY = 0;
  };

  bool StillShown(const pc::DisplayView& machine) const;
  void Take(const pc::DisplayView& machine);
  void Show(Image image, bool anew);
  void ShowThroughRenderer(const Image& image);
  void ShowOnSurface(Image image, bool anew);

  SDL_Window* window_;
  std::unique_ptr<Shown> lastMachine_ = std::make_unique<Shown>();
  SDL_Renderer* renderer_ = nullptr;  // null: drawn on the window's surface
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> pixels_;
  SDL_Surface* surface_ = nullptr;  // the surface last drawn on, the frame and the picture on it
  SDL_Rect frame_ = {};
  Image shown_;
  std::vector<int> sourceColumn_;  // for each column of the frame, the picture's column
  std::vector<uint32_t> row_;
  std::vector<SDL_Rect> changed_;
};

}  // namespace host
