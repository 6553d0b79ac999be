// Scan codes of the PC keyboard (set 1, US layout), as the BIOS puts them beside a character,
// and the table of the keys with a name. Used by every host to turn keys into BIOS keystrokes:
// the runner by name, the window and the web page by the scan code their own key codes map to.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/pc.h"

namespace host {

// The scan codes of the keys with a name.
enum Scan : uint8_t {
  kScanEsc = 0x01,
  kScanBackspace = 0x0E,
  kScanTab = 0x0F,
  kScanEnter = 0x1C,
  kScanSpace = 0x39,
  kScanF1 = 0x3B,
  kScanF2,
  kScanF3,
  kScanF4,
  kScanF5,
  kScanF6,
  kScanF7,
  kScanF8,
  kScanF9,
  kScanF10,
  kScanHome = 0x47,
  kScanUp = 0x48,
  kScanPgUp = 0x49,
  kScanLeft = 0x4B,
  kScanRight = 0x4D,
  kScanEnd = 0x4F,
  kScanDown = 0x50,
  kScanPgDn = 0x51,
  kScanIns = 0x52,
  kScanDel = 0x53,
};

// The scan code of the key that types a printable ASCII character (shifted or not); 0 when no
// key of the US layout types it.
uint8_t ScanCodeOfCharacter(char c);

// Named keys: esc enter space backspace tab up down left right home end pgup pgdn ins del
// f1..f10. The character is 27, 13, 32, 8, 9 for the first five and 0 for the rest (a key
// without a character). By name, for the runner; false for an unknown name.
bool NamedKey(std::string_view name, uint8_t& character, uint8_t& scan);
// The same keystrokes by scan code, for the hosts that have their own key codes.
pc::Keystroke NamedKeystrokeOf(Scan scan);

// The keystroke of one character typed as UTF-8: its CP437 code beside the scan code of its key.
// False when the PC cannot type it (it is dropped rather than sent as '?').
bool TypedKeystroke(std::string_view utf8, pc::Keystroke& stroke);

}  // namespace host
