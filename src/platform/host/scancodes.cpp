/*
 * Finds scan codes by searching small constant tables: a printable character by its position in a
 * keyboard row, a named key by its exact name.
 */
#include "platform/host/scancodes.h"

#include <cstring>

namespace host {
namespace {

// Both strings list the same keys in the same order, and scan codes rise by one along them, so a
// position in either gives the key's code.
struct Row {
  const char* plain;
  const char* shifted;
  uint8_t firstScan;
};

// The rows of the main block, left to right, with the scan code of their first key.
constexpr Row kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

struct Named {
  std::string_view name;
  uint8_t character;
  uint8_t scan;
};

constexpr Named kNamed[] = {
    {"esc", 27, 0x01},  {"enter", 13, 0x1C}, {"space", 32, 0x39}, {"backspace", 8, 0x0E},
    {"tab", 9, 0x0F},   {"up", 0, 0x48},     {"down", 0, 0x50},   {"left", 0, 0x4B},
    {"right", 0, 0x4D}, {"home", 0, 0x47},   {"end", 0, 0x4F},    {"pgup", 0, 0x49},
    {"pgdn", 0, 0x51},  {"ins", 0, 0x52},    {"del", 0, 0x53},    {"f1", 0, 0x3B},
    {"f2", 0, 0x3C},    {"f3", 0, 0x3D},     {"f4", 0, 0x3E},     {"f5", 0, 0x3F},
    {"f6", 0, 0x40},    {"f7", 0, 0x41},     {"f8", 0, 0x42},     {"f9", 0, 0x43},
    {"f10", 0, 0x44},
};

}  // namespace

uint8_t ScanCodeOfCharacter(char c) {
  if (c == ' ') return 0x39;
  for (const Row& row : kRows) {
    for (const char* keys : {row.plain, row.shifted}) {
      // 'E' is at position 2 of the row starting at 0x10, which gives 0x12. The test for '\0' is
      // needed because strchr finds the string's terminator and would yield a code for no key.
      if (const char* at = std::strchr(keys, c); at != nullptr && c != '\0') {
        return static_cast<uint8_t>(row.firstScan + (at - keys));
      }
    }
  }
  return 0;
}

// The match is case-sensitive, and both outputs keep their old values when the name is unknown.
bool NamedKey(std::string_view name, uint8_t& character, uint8_t& scan) {
  for (const Named& k : kNamed) {
    if (k.name == name) {
      character = k.character;
      scan = k.scan;
      return true;
    }
  }
  return false;
}

}  // namespace host
