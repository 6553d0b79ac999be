#include "host/shared/digest.h"

#include <gcrypt.h>

#include <algorithm>
#include <stdexcept>

namespace host {

struct Sha256::Handle {
  gcry_md_hd_t md = nullptr;
};

Sha256::Sha256() : handle_(std::make_unique<Handle>()) {
  // The library that SDL's own system libraries already bring into the process: the digests
  // load no library of their own (one that needs megabytes before the first frame).
  static const bool ready = gcry_check_version(nullptr) != nullptr;
  if (!ready || gcry_md_open(&handle_->md, GCRY_MD_SHA256, 0) != 0) {
    throw std::runtime_error("SHA-256 failed");
  }
}

Sha256::~Sha256() {
  gcry_md_close(handle_->md);
}

void Sha256::Add(const void* bytes, size_t n) {
  gcry_md_write(handle_->md, bytes, n);
}

std::array<uint8_t, 32> Sha256::Digest() {
  std::array<uint8_t, 32> digest{};
  std::copy_n(gcry_md_read(handle_->md, GCRY_MD_SHA256), digest.size(), digest.begin());
  return digest;
}

}  // namespace host
