/*
 * Passes screen clearing and CR LF ended lines to the console.
 */
#include "runtime/console.h"

#include <string>

#include "pc/pc.h"

void ClearScreen() {
  pc::ConsoleClear();
}

void WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  pc::ConsoleWrite(line);
}
