// Requests an address may make: a bucket of tokens per address, refilled at a steady rate.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimit {
 public:
  // perMinute tokens a minute, up to burst at once.
  RateLimit(double perMinute, double burst) : perSecond_(perMinute / 60), burst_(burst) {}
  // Takes a token of address; false when it has none left. Safe from any thread.
  bool Take(const std::string& address);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point at;
  };
  const double perSecond_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
