// Scan codes of the PC keyboard (set 1, US layout), as the BIOS puts them beside a character.
// Used by both hosts to turn keys into BIOS keystrokes.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// The scan code of the key that types a printable ASCII character (shifted or not); 0 when no
// key of the US layout types it.
uint8_t ScanCodeOfCharacter(char c);

// Named keys: esc enter space backspace tab up down left right home end pgup pgdn ins del
// f1..f10. The character is 27, 13, 32, 8, 9 for the first five and 0 for the rest (a key
// without a character). False for an unknown name.
bool NamedKey(std::string_view name, uint8_t& character, uint8_t& scan);

}  // namespace host
