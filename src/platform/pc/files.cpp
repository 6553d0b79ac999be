// DOS file handles over the current directory, a lookup over folders. Names are looked up without
// regard to case and name only regular files there: no path, no device. What is read is kept in
// the file cache.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/pc/internal.h"

namespace pc {
namespace {

constexpr uint16_t kNotFound = 2, kTooManyFiles = 4, kAccessDenied = 5, kBadHandle = 6;
constexpr int kFirstHandle = 5;  // 0..4 belong to DOS's standard devices
constexpr size_t kMaxOpen = 15;

bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

OpenFile* Handle(int handle) {
  auto& open = State().openFiles;
  const auto it = open.find(handle);
  return it == open.end() ? nullptr : &it->second;
}

}  // namespace

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

void CloseAllFiles() {
  Machine& m = State();
  m.openFiles.clear();
  m.fileCache = FileCache{m.fileCache.Folders()};
}

void SetCurrentDirectory(std::vector<std::string> folders) {
  Machine& m = State();
  m.openFiles.clear();
  m.fileCache = FileCache{std::move(folders)};
}

uint16_t FileOpen(std::string_view name, bool forWriting, int& handle) {
  Machine& m = State();
  if (!PlainName(name)) return kNotFound;
  FileCache::Found found;
  if (!m.fileCache.Find(name, found)) return kNotFound;
  if (m.openFiles.size() >= kMaxOpen) return kTooManyFiles;
  // Only the first folder is ever written: a file below it is written as its own copy there.
  if (forWriting && found.folder != 0 && !m.fileCache.CopyUp(found)) return kAccessDenied;
  auto contents = m.fileCache.Contents(found);
  if (!contents) return kAccessDenied;
  // The read-only attribute: a file nobody may write is denied to a write open, root or not.
  if (forWriting && !FileCache::Writable(found, *contents)) return kAccessDenied;
  int h = kFirstHandle;
  while (m.openFiles.count(h) != 0) ++h;
  m.openFiles[h] = OpenFile{found.path, std::move(contents), 0, forWriting, Descriptor{}};
  handle = h;
  return 0;
}

uint16_t FileRead(int handle, void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  const std::vector<uint8_t>& bytes = f->contents->bytes;
  if (f->position < bytes.size()) {
    got = std::min<uint32_t>(count, static_cast<uint32_t>(bytes.size() - f->position));
    std::copy_n(bytes.data() + f->position, got, static_cast<uint8_t*>(buffer));
    f->position += got;
  }
  return 0;
}

uint16_t FileWrite(int handle, const void* buffer, uint32_t count, uint32_t& put) {
  put = 0;
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  if (!f->writable) return kAccessDenied;
  if (f->descriptor.Get() < 0) {
    f->descriptor = Descriptor(::open(f->path.c_str(), O_RDWR | O_CLOEXEC));
    if (f->descriptor.Get() < 0) return kAccessDenied;
  }
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (put < count) {
    const ssize_t n = ::pwrite(f->descriptor.Get(), in + put, count - put, f->position + put);
    if (n <= 0) break;  // a full disk: the write comes up short, as under DOS
    put += static_cast<uint32_t>(n);
  }
  // This handle reads what it wrote; the next open reads the file again.
  auto mine = std::make_shared<FileContents>(*f->contents);
  if (mine->bytes.size() < f->position + put) mine->bytes.resize(f->position + put);
  std::copy_n(in, put, mine->bytes.data() + f->position);
  mine->settled = false;
  f->contents = mine;
  State().fileCache.Forget(f->path);
  f->position += put;
  return 0;
}

uint16_t FileSeek(int handle, uint32_t position) {
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  f->position = position;
  return 0;
}

uint16_t FilePosition(int handle, uint32_t& position) {
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  position = f->position;
  return 0;
}

uint16_t FileSize(int handle, uint32_t& size) {
  OpenFile* f = Handle(handle);
  if (f == nullptr) return kBadHandle;
  size = static_cast<uint32_t>(f->contents->bytes.size());
  return 0;
}

uint16_t FileClose(int handle) {
  if (Handle(handle) == nullptr) return kBadHandle;
  State().openFiles.erase(handle);
  return 0;
}

}  // namespace pc
