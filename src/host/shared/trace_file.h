// The game's frame trace written to a file, by the runner and by the window alike.
#pragma once

#include <fstream>

namespace host {

// From now on every trace line, with a line break, goes to file; with nullptr the game formats
// no trace. The file must stay open until the next call.
void TraceTo(std::ofstream* file);

}  // namespace host
