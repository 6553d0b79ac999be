#include "host/shared/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

FileRead ReadBoundedFile(const std::string& path, size_t limit, std::string& bytes,
                         std::string& problem) {
  bytes.clear();
  // O_NONBLOCK: opening a FIFO with no writer would wait for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    problem = "cannot read " + path;
    return FileRead::Unreadable;
  }
  struct stat st {};
  FileRead result = FileRead::Done;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = path + " is not a regular file";
    result = FileRead::Refused;
  } else if (static_cast<unsigned long long>(st.st_size) > limit) {
    problem = path + " is larger than " + std::to_string(limit) + " bytes";
    result = FileRead::Refused;
  } else {
    // The file as it was when it was opened: what is appended meanwhile is not read.
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n == 0) break;
      if (n < 0) {
        problem = "cannot read " + path;
        result = FileRead::Unreadable;
        break;
      }
      got += static_cast<size_t>(n);
    }
    bytes.resize(result == FileRead::Done ? got : 0);
  }
  ::close(fd);
  return result;
}

}  // namespace host
