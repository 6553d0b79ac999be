// The text screen as the run time's console writes it: teletype output with CR, LF and scrolling.
#include <cstring>

#include "pc/internal.h"

namespace pc {
namespace {

// Keeps a cursor and a grid of character and attribute cells in the machine record. Printable
// bytes fill the cell at the cursor and push it on, and passing the bottom row scrolls the grid.
// The same bytes then go unchanged to the host.
constexpr uint8_t kAttribute = 0x07;

void ScrollUp() {
  Machine& m = State();
  // The two ranges overlap, so this needs memmove; row 24 still holds its old cells until the loop
  // blanks them.
  std::memmove(m.text[0], m.text[1], sizeof m.text - sizeof m.text[0]);
  for (auto& cell : m.text[24]) {
    cell[0] = ' ';
    cell[1] = kAttribute;
  }
}

void LineFeed() {
  Machine& m = State();
  if (m.cursorRow == 24) {
    ScrollUp();
  } else {
    ++m.cursorRow;
  }
}

}  // namespace

void ConsoleClear() {
  DisplayChanged();
  Machine& m = State();
  for (auto& row : m.text) {
    for (auto& cell : row) {
      cell[0] = ' ';
      cell[1] = kAttribute;
    }
  }
  m.cursorRow = 0;
  m.cursorColumn = 0;
}

void ConsoleWrite(std::string_view bytes) {
  DisplayChanged();
  Machine& m = State();
  for (const char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == '\r') {
      m.cursorColumn = 0;
    } else if (c == '\n') {
      LineFeed();
    } else {
      m.text[m.cursorRow][m.cursorColumn][0] = c;
      m.text[m.cursorRow][m.cursorColumn][1] = kAttribute;
      // Column 79 wraps at once, so CR LF straight after 80 characters leaves an empty row.
      if (++m.cursorColumn == 80) {
        m.cursorColumn = 0;
        LineFeed();
      }
    }
  }
  ConsoleToHost(bytes);
}

}  // namespace pc
