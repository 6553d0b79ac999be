/*
 * Two tables answer the lookups. In the rows of the main block a key's scan code is the row's
 * first code plus the key's column; the named keys are searched from the top, by name or by scan
 * code. Typed text is turned into CP437 first and then looked up in the rows.
 */
#include "host/shared/scancodes.h"

#include <cstring>
#include <string>

#include "host/shared/cp437.h"

namespace host {
namespace {

// plain and shifted must line up key by key, since the index found in either one is added to
// firstScan.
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

struct NamedKeystroke {
  std::string_view name;
  uint8_t character;
  Scan scan;
};

constexpr NamedKeystroke kNamed[] = {
    {"esc", 27, kScanEsc},     {"enter", 13, kScanEnter},
    {"space", 32, kScanSpace}, {"backspace", 8, kScanBackspace},
    {"tab", 9, kScanTab},      {"up", 0, kScanUp},
    {"down", 0, kScanDown},    {"left", 0, kScanLeft},
    {"right", 0, kScanRight},  {"home", 0, kScanHome},
    {"end", 0, kScanEnd},      {"pgup", 0, kScanPgUp},
    {"pgdn", 0, kScanPgDn},    {"ins", 0, kScanIns},
    {"del", 0, kScanDel},      {"f1", 0, kScanF1},
    {"f2", 0, kScanF2},        {"f3", 0, kScanF3},
    {"f4", 0, kScanF4},        {"f5", 0, kScanF5},
    {"f6", 0, kScanF6},        {"f7", 0, kScanF7},
    {"f8", 0, kScanF8},        {"f9", 0, kScanF9},
    {"f10", 0, kScanF10},
};

}  // namespace

uint8_t ScanCodeOfCharacter(char c) {
  if (c == ' ') return kScanSpace;
  for (const Row& row : kRows) {
    for (const char* keys : {row.plain, row.shifted}) {
      // strchr also finds the terminating null, hence the test of c. For 'd', at index 2 of the
      // row that starts at 0x1E, the result is 0x20.
      if (const char* at = std::strchr(keys, c); at != nullptr && c != '\0') {
        return static_cast<uint8_t>(row.firstScan + (at - keys));
      }
    }
  }
  return 0;
}

bool NamedKey(std::string_view name, uint8_t& character, uint8_t& scan) {
  for (const NamedKeystroke& k : kNamed) {
    if (k.name == name) {
      character = k.character;
      scan = k.scan;
      return true;
    }
  }
  return false;
}

pc::Keystroke NamedKeystrokeOf(Scan scan) {
  for (const NamedKeystroke& k : kNamed) {
    if (k.scan == scan) return {k.character, k.scan};
  }
  // A code that is not in the table still makes a keystroke, with character 0.
  return {0, scan};
}

bool TypedKeystroke(std::string_view utf8, pc::Keystroke& stroke) {
  const std::string cp437 = Utf8ToCp437(utf8);
  // A '?' out of the conversion counts only when '?' itself was typed; otherwise it stands for a
  // character CP437 lacks. Empty text and text of several characters are refused too, and stroke
  // stays as it was.
  if (cp437.size() != 1 || (cp437[0] == '?' && utf8 != "?")) return false;
  stroke = {static_cast<uint8_t>(cp437[0]), ScanCodeOfCharacter(cp437[0])};
  return true;
}

}  // namespace host
