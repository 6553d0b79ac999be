// SHA-256, a piece at a time: the digests of sessions, of the data files and of a run's outcome.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace host {

class Sha256 {
 public:
  // Throws std::runtime_error when the digest cannot be had.
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Add(const void* bytes, size_t n);
  // The digest of everything added.
  std::array<uint8_t, 32> Digest();

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace host
