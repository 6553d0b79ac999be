/*
 * Keeps worker threads that claim sessions from the store's queue, verify them and store the
 * outcome. Idle workers sleep in Pause until Wake, the poll time or the stop. The mutex guards
 * only the stop flag and the wake count, never a replay.
 */
#include "server/pool.h"

#include <chrono>

#include "server/log.h"

namespace server {

// Wall-clock time, since processes on several machines may compare these times through one
// database; a steady clock has no common start.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Pool::Pool(Store& store, Verifier& verifier, PoolConfig config)
    : store_(store), verifier_(verifier), config_(std::move(config)) {
  for (int i = 0; i < config_.workers; ++i) threads_.emplace_back([this, i] { Work(i); });
}

// Workers look at the flag between jobs, so this can block for as long as a replay still takes.
Pool::~Pool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  woken_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void Pool::Wake() {
  {
    const std::lock_guard lock(mutex_);
    ++wakes_;
  }
  woken_.notify_one();
}

void Pool::Pause(int64_t ms) {
  std::unique_lock lock(mutex_);
  // Comparing counts tells a real Wake from a spurious wakeup.
  const uint64_t seen = wakes_;
  woken_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_ || wakes_ != seen; });
}

void Pool::Work(int index) {
  const std::string worker = config_.name + "/" + std::to_string(index);
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    std::optional<Job> job;
    try {
      job = store_.Claim(worker, NowMs(), config_.staleMs);
    } catch (const std::exception& e) {
      Log(worker + ": cannot claim from the queue: " + e.what());
      Pause(config_.pollMs);
      continue;
    }
    if (!job) {
      Pause(config_.pollMs);
      continue;
    }
    const std::string session = "session " + std::to_string(job->id);
    try {
      Outcome outcome;
      // With a limit of 3, a job whose count is 4 is closed with this reason and not replayed.
      if (job->attempts > config_.attempts) {
        outcome.reason = "the verifier failed on it " + std::to_string(config_.attempts) + " times";
      } else {
        Log(session + ": verifying (" + worker + ")");
        outcome = verifier_.Verify(job->bytes);
      }
      if (!store_.Finish(job->id, worker, outcome, NowMs())) {
        Log(session + ": taken by another verifier meanwhile; this verdict is dropped");
        continue;
      }
      std::string line = session + ": " + (outcome.verified ? "verified" : "refused");
      for (const Score& s : outcome.scores) line += ", " + std::to_string(s.score);
      if (!outcome.reason.empty()) line += (outcome.verified ? "; " : ": ") + outcome.reason;
      Log(line);
    } catch (const VerifierFailed& e) {
      // A failure of the verifier is no verdict on the session, so the job goes back to the queue.
      Log(session + ": the verifier failed: " + e.what());
      try {
        store_.Release(job->id, worker, e.what(), NowMs());
      } catch (const std::exception& again) {
        Log(session + ": cannot give it back to the queue: " + again.what());
      }
      Pause(config_.pollMs);
    } catch (const std::exception& e) {
      Log(session + ": " + e.what());
      Pause(config_.pollMs);
    }
  }
}

}  // namespace server
