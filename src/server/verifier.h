// The verdict on a submitted session: the runner's --verify run as a bounded child on a private
// copy of the session, against the server's own copy of each level set it knows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "server/child.h"
#include "server/store.h"

namespace server {

// Where a level set's data come from: a whole data folder, with a mod's files over it.
struct DataSource {
  std::filesystem::path folder;
  std::filesystem::path mod;  // empty for none
  std::string label;          // empty: the mod's or the folder's name
};

struct DataSet {
  std::string label;
  std::filesystem::path folder;  // the server's private, read-only copy
};

// Called at start: a private read-only copy of each source under work/data, the mod's files
// replacing the folder's of the same name (without regard to case). Throws
// std::runtime_error naming a folder that cannot be read or copied.
std::vector<DataSet> CopyDataSets(const std::vector<DataSource>& sources,
                                  const std::filesystem::path& work);

struct VerifierConfig {
  std::string runner;  // trompelino-script
  std::vector<DataSet> sets;
  std::filesystem::path work;  // private folders of the runs are made here
  ChildLimits limits;
  uint64_t machineMs = 0;  // the machine time a replay may take
};

// The verdict failed for a reason of the server's, not the session's (the runner missing or
// broken): the session goes back to the queue.
struct VerifierFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Verifier {
 public:
  explicit Verifier(VerifierConfig config) : config_(std::move(config)) {}
  // Safe from any thread. Throws VerifierFailed.
  Outcome Verify(const std::string& bytes);

 private:
  const VerifierConfig config_;
  std::mutex mutex_;
  std::map<std::string, size_t> known_;  // level set -> its data set, as verdicts showed them
};

}  // namespace server
