/*
 * Writes each line under one mutex to standard error and flushes it.
 */
#include "server/log.h"

#include <iostream>
#include <mutex>

namespace server {

void Log(std::string_view line) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  std::cerr << "trompelino-scores: " << line << std::endl;
}

}  // namespace server
