// Text taken from a file (a name in a session, a data folder or a mod) as it may be shown on a
// terminal or in the window: nothing in it can move the cursor, change colours or hide what
// follows.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Called by every program before it shows a name or text that came from a file: printable UTF-8
// as it is; control characters (C0, DEL, C1, the bidirectional overrides and the line and
// paragraph separators), bytes that are no UTF-8, and the backslash written as escapes
// (\xNN, \u{NNNN}, \\), so that the same bytes always read the same.
std::string Printable(std::string_view text);

}  // namespace host
