// A word a host draws over the picture it shows (the window's "PAUSA"), never into video memory:
// light console-font letters on a dark plate, centred near the top.
#pragma once

#include <string_view>

namespace host {

struct LabelBox {
  int left, top, width, height;  // in the picture's pixels; may reach past its edges
};

// Where the label with these CP437 characters goes on a picture of that size.
LabelBox PlaceLabel(std::string_view text, int pictureWidth, int pictureHeight);
// Whether the label's pixel (x, y), counted from the box's top left corner, is a letter's.
bool LabelLetter(std::string_view text, int x, int y);

}  // namespace host
