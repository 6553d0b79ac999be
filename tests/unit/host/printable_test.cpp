// Text from files as it is shown: printable UTF-8 as it is, every control and every byte that is
// no UTF-8 as an escape.
#include "host/shared/printable.h"

#include <gtest/gtest.h>

namespace {

TEST(Printable, EscapesWhatCouldControlATerminal) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"Bola.spr", "Bola.spr"},
      {"canción ñ €", "canción ñ €"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"a\rb\nc\td", "a\\x0db\\x0ac\\x09d"},
      {std::string_view("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x9b", "c1 \\u{009b}"},
      {"bidi \xe2\x80\xae", "bidi \\u{202e}"},
      {"stray \xff\xc3", "stray \\xff\\xc3"},
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"back\\slash", "back\\\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::Printable(c.in), c.out) << c.out;
}

}  // namespace
