// What the window shows: the display's picture scaled into the window with the 4:3 aspect of a
// CRT, sharp (each pixel a block) and letterboxed. Only what changed is converted and sent: the
// rows of the picture that differ from what the window shows, from their first to their last
// changed pixel, through a table of the 256 colours made again when the DAC changes. A GPU
// scales the picture where there is one; without one it is scaled straight into the window's
// own pixels.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/overlay.h"
#include "pc/pc.h"

namespace host {

// How the picture is scaled into the window: each pixel a whole number of the window's pixels
// across and down (where such a frame fits; else as Sharp), as large as fits and smoothed only
// at the pixels' edges (a whole-number enlargement, then a linear one), or as large as fits,
// each pixel a block of the window's pixels, 4 or 5 of them down by turns.
enum class Scaling : uint8_t { Whole, Sharp, Stretch };
struct ViewChoice {
  Scaling scaling = Scaling::Whole;
  // The 4:3 of a CRT, each pixel 1.2 times as tall as wide; off, square pixels (16:10).
  bool aspect = true;
  bool operator==(const ViewChoice&) const = default;
};

// A scaling or aspect by its name on the command line or in the settings file ("whole",
// "sharp", "stretch"; "on", "off"); false, with the problem said, for any other.
bool ReadScaling(std::string_view name, Scaling& scaling, std::string& problem);
bool ReadAspect(std::string_view name, bool& aspect, std::string& problem);
const char* ScalingWord(Scaling scaling);

// Where the picture goes in a width x height area, centred, and whether it is smoothed. Used for
// drawing and by the window's input to map the system cursor to screen pixels and back.
struct Frame {
  SDL_Rect rect;
  bool smooth;
};
Frame FrameFor(int width, int height, const ViewChoice& choice);
inline SDL_Rect FrameIn(int width, int height, const ViewChoice& choice = {}) {
  return FrameFor(width, height, choice).rect;
}
// The largest frame of whole-number scaling that fits a width x height area, as its size;
// 0 x 0 when none does.
void WholeFrameSize(int width, int height, bool aspect, int& frameWidth, int& frameHeight);

class WindowView {
 public:
  // Called once by the window host with its new window. Throws std::runtime_error when nothing
  // can draw into it.
  explicit WindowView(SDL_Window* window);
  // Called by the window host when the player chose another scaling; the next update draws the
  // whole window.
  void Choose(const ViewChoice& choice);
  const ViewChoice& Choice() const { return choice_; }
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // Called by the window host at idle points: when the display changed since it was last shown,
  // or with anew set when the window must be drawn whole (exposed, resized, full screen
  // toggled), the picture goes on screen, with the overlays drawn over it in their order. The
  // window is drawn whole when they differ from the last update's. The pointer is in the picture
  // when the driver showed it at any moment since the last one.
  void Update(const pc::DisplayView& machine, bool anew, const std::vector<Overlay>& overlays = {});

 private:
  // Columns first..end - 1 of a row of the picture are to be drawn (none when end is 0).
  struct Span {
    int first = 0;
    int end = 0;
  };

  void Compose(const pc::DisplayView& machine, bool whole);
  void Widen(int y, int first, int end);
  void MarkPointer(bool shown, int x, int y);
  // The overlays as pixels of the picture's format, and where they go in the frame.
  void TakeOverlays(const std::vector<Overlay>& overlays);
  // The overlays over the frame on the window's surface; their boxes join changed_.
  void PaintOverlays(SDL_Surface* surface, const SDL_Rect& frame, bool whole);
  void CopyOverlays(const SDL_Rect& frame);
  // Columns first..end - 1 of row y as the window shows them, into out[first..end - 1]: the
  // colours of the indices and the pointer over them.
  void PaintRow(int y, int first, int end, uint32_t* out) const;
  // False when nothing could be drawn; the next update draws the whole picture.
  bool ShowOnSurface(bool whole);
  // On the surface, the frame's pixels that show changed pixels of the picture: blocks of the
  // window's pixels, or Sharp's smoothed ones.
  void NearestOnSurface(SDL_Surface* surface, const SDL_Rect& frame, bool whole);
  void SmoothOnSurface(SDL_Surface* surface, const SDL_Rect& frame, bool whole);
  bool ShowThroughRenderer(bool whole);

  SDL_Window* window_;
  ViewChoice choice_;
  bool chosenAnew_ = false;
  SDL_Renderer* renderer_ = nullptr;  // null: drawn on the window's surface
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* enlarged_ = nullptr;    // for a renderer's Sharp: the whole-number enlargement
  SDL_PixelFormat* format_ = nullptr;  // of the picture's pixels: the surface's or the texture's
  bool shownOnce_ = false;
  uint64_t changes_ = 0;      // the display's change count when it was last shown
  bool pointerKept_ = false;  // the last picture has the pointer that was hidden by then

  // The picture in colour indices: video memory, or the text screen drawn with the font.
  uint8_t mode_ = 0;
  int width_ = 0;
  int height_ = 0;
  int pointerScale_ = 1;
  std::vector<uint8_t> indices_;    // what the window shows, as indices
  std::vector<uint8_t> textDrawn_;  // the text screen drawn, in text mode
  pc::TextRow text_[pc::kTextRows] = {};
  uint8_t dac_[pc::kDacBytes] = {};
  uint32_t colours_[256] = {};  // each index in the format of the picture's pixels
  uint32_t pointerColours_[3] = {};
  bool pointerShown_ = false;
  int pointerX_ = 0;
  int pointerY_ = 0;

  struct Shown {
    OverlayPicture picture;
    OverlayPlace place;
    SDL_Texture* texture;  // for a renderer
  };
  std::vector<Overlay> overlays_;
  std::vector<Shown> shownOverlays_;

  std::vector<Span> spans_;        // of each row, what is to be drawn
  std::vector<uint32_t> picture_;  // for a renderer: width_ x height_, what the texture holds
  std::vector<uint32_t> row_;      // for the surface: a row painted before it is scaled

  SDL_Surface* surface_ = nullptr;  // the surface last drawn on and the frame on it
  SDL_Rect frame_ = {};
  std::vector<int> sourceColumn_;  // for each column of the frame, the picture's column
  int columnsOf_ = 0;              // the picture's width sourceColumn_ was made for
  std::vector<SDL_Rect> changed_;
  // For Sharp on the surface: for each column (row) of the frame, the two columns (rows) of the
  // picture it shows and the weight of the second, out of 256.
  struct Blend {
    int first;
    int second;
    uint32_t weight;
  };
  std::vector<Blend> blendColumns_;
  std::vector<Blend> blendRows_;
};

}  // namespace host
