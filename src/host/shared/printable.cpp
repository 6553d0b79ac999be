/*
 * Walks the text one UTF-8 sequence at a time and either copies the sequence through or writes an
 * escape for it, so that no input byte vanishes from the result. A byte that starts no valid
 * sequence is escaped alone, and decoding takes up again at the very next byte.
 */
#include "host/shared/printable.h"

#include <cstdint>
#include <cstdio>

namespace host {
namespace {

// The length of the UTF-8 sequence at text[i] and its character; 0 when it is not one (a stray
// byte, an overlong form, a surrogate, past U+10FFFF or cut short).
size_t Sequence(std::string_view text, size_t i, char32_t& c) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t n = 0;
  char32_t lowest = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    n = 2, c = lead & 0x1F, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, c = lead & 0x0F, lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, c = lead & 0x07, lowest = 0x10000;
  } else {
    return 0;
  }
  // Checked before the following bytes are read, so that a lead byte near the end of the text
  // never makes the loop read past it.
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = c << 6 | (byte(i + k) & 0x3F);
  }
  // The bytes C0 80 decode to 0, below the 0x80 that a two-byte form must reach, and so are
  // refused as overlong.
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

bool Control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
         (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char escape[16];
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const size_t n = Sequence(text, i, c);
    if (n == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[i]));
      out += escape;
      ++i;
      continue;
    }
    // Doubled, so that a backslash in the text cannot be taken for the start of an escape written
    // here.
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x80 && Control(c)) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
      out += escape;
    } else if (Control(c)) {
      std::snprintf(escape, sizeof escape, "\\u{%04x}", static_cast<unsigned>(c));
      out += escape;
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  return out;
}

}  // namespace host
