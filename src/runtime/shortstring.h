// ShortString: a text of at most N characters, a length byte followed by the characters, as the
// run time stores names, file names, level texts and number texts. Assigning cuts to capacity.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

template <uint8_t N>
struct ShortString {
  uint8_t length = 0;
  char chars[N] = {};

  static constexpr uint8_t capacity = N;

  ShortString() = default;
  ShortString(std::string_view s) { Assign(s); }  // NOLINT: converts like the run time does

  void Assign(std::string_view s) {
    length = static_cast<uint8_t>(std::min<size_t>(s.size(), N));
    std::copy_n(s.data(), length, chars);
  }
  // A length byte taken from a file never makes the text longer than its capacity.
  void SetLength(uint8_t n) { length = std::min(n, N); }
  std::string_view View() const { return {chars, length}; }
  bool operator==(std::string_view s) const { return View() == s; }
};
