// DOS file handles over the current directory. Names are looked up without regard to case and
// name only regular files there: no path, no device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>

#include "platform/pc/internal.h"

namespace pc {
namespace {

constexpr uint16_t kNotFound = 2, kTooManyFiles = 4, kAccessDenied = 5, kBadHandle = 6;
constexpr int kFirstHandle = 5;  // 0..4 belong to DOS's standard devices
constexpr int kMaxOpen = 15;

std::map<int, int> openFiles;  // DOS handle -> descriptor

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The file of the current directory whose name equals `name` but for case; the first in name
// order when several do.
bool FindFile(std::string_view name, std::string& found) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\:") != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return false;
  }
  const std::string wanted = Lower(name);
  std::error_code ec;
  bool any = false;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    const std::string candidate = entry.path().filename().string();
    if (Lower(candidate) != wanted || !entry.is_regular_file(ec)) continue;
    if (!any || candidate < found) found = candidate;
    any = true;
  }
  return any;
}

int Descriptor(int handle) {
  const auto it = openFiles.find(handle);
  return it == openFiles.end() ? -1 : it->second;
}

}  // namespace

void CloseAllFiles() {
  for (const auto& [handle, fd] : openFiles) ::close(fd);
  openFiles.clear();
}

uint16_t FileOpen(std::string_view name, bool forWriting, int& handle) {
  std::string path;
  if (!FindFile(name, path)) return kNotFound;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return kNotFound;
  // The read-only attribute: a file nobody may write is denied to a write open, root or not.
  if (forWriting && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kAccessDenied;
  if (static_cast<int>(openFiles.size()) >= kMaxOpen) return kTooManyFiles;
  const int fd = ::open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return kAccessDenied;
  int h = kFirstHandle;
  while (openFiles.count(h) != 0) ++h;
  openFiles[h] = fd;
  handle = h;
  return 0;
}

uint16_t FileRead(int handle, void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  const int fd = Descriptor(handle);
  if (fd < 0) return kBadHandle;
  auto* out = static_cast<char*>(buffer);
  while (got < count) {
    const ssize_t n = ::read(fd, out + got, count - got);
    if (n < 0) return kAccessDenied;
    if (n == 0) break;
    got += static_cast<uint32_t>(n);
  }
  return 0;
}

uint16_t FileWrite(int handle, const void* buffer, uint32_t count, uint32_t& put) {
  put = 0;
  const int fd = Descriptor(handle);
  if (fd < 0) return kBadHandle;
  const auto* in = static_cast<const char*>(buffer);
  while (put < count) {
    const ssize_t n = ::write(fd, in + put, count - put);
    if (n <= 0) return kAccessDenied;
    put += static_cast<uint32_t>(n);
  }
  return 0;
}

uint16_t FileSeek(int handle, uint32_t position) {
  const int fd = Descriptor(handle);
  if (fd < 0) return kBadHandle;
  return ::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0 ? kAccessDenied : 0;
}

uint16_t FilePosition(int handle, uint32_t& position) {
  const int fd = Descriptor(handle);
  if (fd < 0) return kBadHandle;
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0) return kAccessDenied;
  position = static_cast<uint32_t>(at);
  return 0;
}

uint16_t FileSize(int handle, uint32_t& size) {
  const int fd = Descriptor(handle);
  if (fd < 0) return kBadHandle;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return kAccessDenied;
  size = static_cast<uint32_t>(st.st_size);
  return 0;
}

uint16_t FileClose(int handle) {
  const int fd = Descriptor(handle);
  if (fd < 0) return kBadHandle;
  ::close(fd);
  openFiles.erase(handle);
  return 0;
}

}  // namespace pc
