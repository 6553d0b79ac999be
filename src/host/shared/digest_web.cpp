// SHA-256 in the web page: the browser's own (Web Crypto). It digests a whole message at once, so
// the pieces are gathered first; the page's messages are its data files and a final state, far
// smaller than the memory it has. The browser answers later, and the game waits for it there.
#include <emscripten.h>

#include <stdexcept>
#include <vector>

#include "host/shared/digest.h"

// Web Crypto is there only for a page served from a secure origin (HTTPS, or this machine).
EM_JS(int, PageHasDigests, (), { return typeof crypto == 'object' && crypto.subtle ? 1 : 0; });
EM_ASYNC_JS(int, PageSha256, (const uint8_t* bytes, size_t n, uint8_t* digest), {
  try {
    const d = await crypto.subtle.digest('SHA-256', HEAPU8.slice(bytes, bytes + n));
    HEAPU8.set(new Uint8Array(d), digest);
    return 1;
  } catch (error) {
    console.warn('Trompelino: SHA-256 failed', error);
    return 0;
  }
});

namespace host {

struct Sha256::Handle {
  std::vector<uint8_t> bytes;
};

Sha256::Sha256() : handle_(std::make_unique<Handle>()) {
  if (PageHasDigests() == 0) throw std::runtime_error("SHA-256 failed: no Web Crypto here");
}

Sha256::~Sha256() = default;

void Sha256::Add(const void* bytes, size_t n) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  handle_->bytes.insert(handle_->bytes.end(), from, from + n);
}

std::array<uint8_t, 32> Sha256::Digest() {
  std::array<uint8_t, 32> digest{};
  if (PageSha256(handle_->bytes.data(), handle_->bytes.size(), digest.data()) == 0) {
    throw std::runtime_error("SHA-256 failed");
  }
  return digest;
}

}  // namespace host
