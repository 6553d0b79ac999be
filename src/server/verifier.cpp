/*
 * Judges a session by running the configured runner on a copy of its bytes in a throwaway folder
 * and reading the exit status, error text and JSON that come back. Verify starts with data set 0
 * and, as long as the runner reports differing files, moves on to a set not tried yet. What the
 * session itself causes is returned as an Outcome with a reason, while the server's own failures
 * are thrown as VerifierFailed. Calls share known_, which links a level set to its data set and is
 * touched under mutex_. CopyDataSets builds the folders and labels such sets consist of.
 */
#include "server/verifier.h"

#include <stdlib.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>

namespace server {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Takes the regular files directly in from, no subfolders. Removing the old file first also
// matters to copy_file, which fails when its target exists.
void CopyFiles(const fs::path& from, const fs::path& to) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    if (!entry.is_regular_file()) continue;
    const std::string lower = Lower(entry.path().filename().string());
    // A file of the mod stands for the folder's of the same name, whatever its case.
    for (const fs::directory_entry& there : fs::directory_iterator(to)) {
      if (Lower(there.path().filename().string()) == lower) fs::remove(there.path());
    }
    fs::copy_file(entry.path(), to / entry.path().filename());
    // A read-only file can still be replaced by a later copy, because on POSIX removing it needs
    // write permission on the folder, not on the file.
    fs::permissions(to / entry.path().filename(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
}

// A folder of its own for one run, removed with the object.
class RunFolder {
 public:
  explicit RunFolder(const fs::path& work) {
    std::string name = (work / "run-XXXXXX").string();
    // mkdtemp writes the letters it chose over the X's in name, so name is the folder's real path
    // afterwards.
    if (mkdtemp(name.data()) == nullptr) throw VerifierFailed("cannot make a folder in " + name);
    path_ = name;
  }
  ~RunFolder() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// A value that is no array gives "", and elements that are no strings are skipped: ["04", 5, "05"]
// with a space between gives "04 05".
std::string Joined(const Json& words, const char* between) {
  std::string out;
  if (!words.is_array()) return out;
  for (const Json& w : words) {
    if (!w.is_string()) continue;
    if (!out.empty()) out += between;
    out += w.get<std::string>();
  }
  return out;
}

std::string StringOf(const Json& v, const char* key) {
  const auto it = v.find(key);
  return it != v.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

std::vector<DataSet> CopyDataSets(const std::vector<DataSource>& sources, const fs::path& work) {
  std::vector<DataSet> sets;
  for (size_t i = 0; i < sources.size(); ++i) {
    const DataSource& source = sources[i];
    const fs::path to = work / "data" / std::to_string(i);
    try {
      fs::create_directories(to);
      CopyFiles(source.folder, to);
      if (!source.mod.empty()) CopyFiles(source.mod, to);
      // Closed to writing last, since the mod's copy has to remove and add files here.
      fs::permissions(to, fs::perms::owner_read | fs::perms::owner_exec);
    } catch (const fs::filesystem_error& e) {
      throw std::runtime_error("cannot copy the data of " + source.folder.string() +
                               (source.mod.empty() ? "" : " with " + source.mod.string()) + ": " +
                               e.code().message());
    }
    const fs::path named = fs::absolute(source.mod.empty() ? source.folder : source.mod);
    std::string label = source.label.empty() ? named.filename().string() : source.label;
    // A path with a trailing slash has an empty last part: "/data/mod/" takes "mod" from its
    // parent path.
    if (label.empty()) label = named.parent_path().filename().string();
    sets.push_back({label, to});
  }
  return sets;
}

Outcome Verifier::Verify(const std::string& bytes) {
  const RunFolder folder(config_.work);
  {
    std::ofstream file(folder.Path() / "session.rec", std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check covers opening, writing and flushing, since a failed stream stays failed. The
    // block then closes the file before the runner starts.
    if (!file.flush()) throw VerifierFailed("cannot write the session's copy");
  }
  const size_t sets = config_.sets.size();
  std::vector<bool> tried(sets, false);
  size_t next = 0;
  std::string otherData;
  for (;;) {
    // Each pass marks a set not tried before, so the loop ends after at most one run per set. Set
    // 0 has to exist.
    tried[next] = true;
    const DataSet& set = config_.sets[next];
    const ChildResult run = RunChild(config_.runner,
                                     {"--data", set.folder.string(), "--time-limit",
                                      std::to_string(config_.machineMs), "--verify", "session.rec"},
                                     folder.Path().string(), config_.limits);
    Outcome outcome;
    switch (run.how) {
      case ChildResult::How::NotStarted:
        throw VerifierFailed("cannot start " + config_.runner);
      case ChildResult::How::TimedOut:
        outcome.reason =
            "the replay took more than " + std::to_string(config_.limits.realSeconds) + " s";
        return outcome;
      case ChildResult::How::Signalled:
        // Both signals are taken as the processor limit, the session's doing; any other signal
        // counts as the runner's failure and throws.
        if (run.status == SIGXCPU || run.status == SIGKILL) {
          outcome.reason = "the replay took more than " +
                           std::to_string(config_.limits.cpuSeconds) + " s of processor time";
          return outcome;
        }
        throw VerifierFailed("the runner ended by signal " + std::to_string(run.status));
      case ChildResult::How::Exited:
        break;
    }
    if (run.err.find("out of memory") != std::string::npos) {
      outcome.reason = "the replay needed more than " +
                       std::to_string(config_.limits.memoryBytes >> 20) + " MiB";
      return outcome;
    }
    // Text that does not parse gives a discarded value instead of an exception, and the is_object
    // test below turns that away too.
    const Json v = Json::parse(run.out, nullptr, false);
    if (run.status > 2 || !v.is_object()) {
      throw VerifierFailed("the runner gave no verdict (status " + std::to_string(run.status) +
                           "): " + run.err.substr(0, 200));
    }
    outcome.levelset = StringOf(v, "levelset");
    outcome.verdict = v.dump();
    if (run.status == 2) {
      outcome.reason = "damaged: " + StringOf(v, "reason");
      return outcome;
    }
    if (run.status == 1 && v.contains("differing_files")) {
      // Not this level set: the one that earlier verdicts showed to be the session's, else the
      // next not tried yet.
      otherData = Joined(v["differing_files"], ", ");
      // The value sets, one past the last index, stands for no candidate.
      size_t candidate = sets;
      {
        const std::lock_guard lock(mutex_);
        const auto it = known_.find(outcome.levelset);
        if (it != known_.end() && !tried[it->second]) candidate = it->second;
      }
      if (candidate == sets) {
        for (size_t i = 0; i < sets; ++i) {
          if (!tried[i]) {
            candidate = i;
            break;
          }
        }
      }
      if (candidate == sets) {
        outcome.reason = "not a known level set: recorded on other data (" + otherData + ")";
        return outcome;
      }
      next = candidate;
      continue;
    }
    {
      // Reached when the data matched, even if the replay is refused below. With three sets and a
      // session of set 2, the runs go 0, 1, 2; the next session reported with the same level set
      // goes 0, 2.
      const std::lock_guard lock(mutex_);
      known_[outcome.levelset] = next;
    }
    outcome.label = set.label;
    if (run.status == 1) {
      outcome.reason = StringOf(v, "reason");
      return outcome;
    }
    outcome.verified = true;
    outcome.replay = StringOf(v, "state");
    int game = 0;
    for (const Json& g : v.value("games", Json::array())) {
      if (g.value("finished", false)) {
        Score s;
        s.game = game;
        s.score = g.value("score", 0);
        s.name = g.contains("name") && g["name"].is_string() ? g["name"].get<std::string>() : "";
        // A name shorter than the table's room keeps the Enter that ended it: not the name's.
        while (s.name.ends_with('\r')) s.name.pop_back();
        s.levels = Joined(g.value("levels", Json::array()), " ");
        s.frames = g.value("frames", int64_t{0});
        outcome.scores.push_back(std::move(s));
      }
      // Unfinished games count too: if the second of three was left unfinished, the scores are for
      // games 0 and 2.
      ++game;
    }
    if (outcome.scores.empty()) outcome.reason = "no game in it was played to its end";
    return outcome;
  }
}

}  // namespace server
