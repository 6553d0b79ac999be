// Conversions of the run time.
#pragma once

#include <charconv>
#include <cstdint>

#include "runtime/shortstring.h"

// Decimal text, minus sign when negative, no leading blanks, cut to the capacity.
template <uint8_t N>
void NumberToText(int32_t value, ShortString<N>& s) {
  char digits[12];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  s.Assign({digits, static_cast<size_t>(end - digits)});
}

// 'a' to 'z' become capitals; every other character is unchanged.
constexpr uint8_t UpCase(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}
