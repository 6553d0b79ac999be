// The verifiers of one process: threads that claim queued sessions from the store, one at a
// time each, and write their verdicts. Other processes' verifiers on the same PostgreSQL share
// the queue; a claim skips the sessions they hold.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store.h"
#include "server/verifier.h"

namespace server {

struct PoolConfig {
  int workers = 2;
  std::string name;          // the process, in the claims and the logs
  int64_t pollMs = 1000;     // how often an idle verifier looks at the queue unwoken
  int64_t staleMs = 600000;  // a claim this old is a verifier gone: the session is taken again
  int attempts = 3;          // claims of one session before it is refused
};

class Pool {
 public:
  Pool(Store& store, Verifier& verifier, PoolConfig config);
  // Stops every verifier after its current session.
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  // A session was queued: an idle verifier looks at once.
  void Wake();

 private:
  void Work(int index);
  void Pause(int64_t ms);

  Store& store_;
  Verifier& verifier_;
  const PoolConfig config_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool stopping_ = false;
  uint64_t wakes_ = 0;
  std::vector<std::thread> threads_;
};

int64_t NowMs();

}  // namespace server
