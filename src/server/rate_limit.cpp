/*
 * Keeps a token bucket for each address under one mutex, working out the refill from the time
 * since that bucket was last touched.
 */
#include "server/rate_limit.h"

#include <algorithm>

namespace server {

bool RateLimit::Take(const std::string& address) {
  const auto now = std::chrono::steady_clock::now();
  const std::lock_guard lock(mutex_);
  // Many addresses: those whose buckets have filled again are forgotten.
  if (buckets_.size() > 100000) {
    std::erase_if(buckets_, [&](const auto& entry) {
      const double seconds = std::chrono::duration<double>(now - entry.second.at).count();
      return entry.second.tokens + seconds * perSecond_ >= burst_;
    });
  }
  auto [it, added] = buckets_.try_emplace(address, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!added) {
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(burst_, b.tokens + seconds * perSecond_);
    b.at = now;
  }
  // A refusal still stores the refill above, so fractions of a token add up over repeated tries.
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace server
