// Files the runner reads whole (the script, the files a condition compares with), bounded so that
// no input can make it hang or hold more than it can use.
#pragma once

#include <cstddef>
#include <string>

namespace host {

enum class FileRead {
  Done,
  Unreadable,  // missing or not permitted
  Refused,     // not a regular file, or larger than the limit
};

// Called by trompelino-script's main for the script and by the conditions for their files: the
// bytes of the regular file at path when it holds at most limit bytes; otherwise problem says why.
// A FIFO or a device is never opened for reading, so it cannot block.
FileRead ReadBoundedFile(const std::string& path, size_t limit, std::string& bytes,
                         std::string& problem);

}  // namespace host
