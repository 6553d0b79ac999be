// The text console of the run time: CP437 text, lines ended by CR LF, also to standard output.
#pragma once

#include <string_view>

// Clears the text screen and homes the cursor.
void ClearScreen();
// The text followed by a line break; an empty text is a line break alone.
void WriteLine(std::string_view text = {});
