// Code page 437, the character set of the text screen, to and from UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The Unicode character shown for a CP437 byte (the graphic form for 00h..1Fh and 7Fh).
char32_t Cp437ToUnicode(unsigned char c);
std::string Cp437ToUtf8(std::string_view bytes);
// Appends one Unicode character to out as UTF-8.
void AppendUtf8(std::string& out, char32_t c);
// What every host shows of the program's standard output (pc::Host::ConsoleOutput): the CP437
// bytes as UTF-8, each line ended by a line feed alone.
std::string ConsoleText(std::string_view bytes);
// Characters without a CP437 form become '?'.
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace host
