// The data a session ran on: the digests of the files the program could read and the high scores
// it started with, taken from the data folder when recording, checked and laid out afresh in a
// private folder when replaying.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "host/session/session.h"

namespace host {

// The name of the high-score file, kept as the run's first open of it finds it.
constexpr const char* kRecordsName = "records.dat";

// Called by a host that records, before the program starts: the header of a session on the data
// in folders (looked up in this order, as the emulated current directory does, without regard to
// case), with every data file there that the game reads (tool/catalogue.h) but records.dat by
// digest, the folders as absolute paths and mod, the folder of the mod played (empty: none).
// Throws std::runtime_error when a file cannot be read.
SessionHeader DescribeData(const std::vector<std::string>& folders, uint32_t heapLimit,
                           bool mouseDriver, const std::string& mod = "");

// The files of the header that folders lack or hold with other contents, in name order; a file
// the game never opens, which an older or a made-up session may name, is none of them.
std::vector<std::string> DifferingFiles(const SessionHeader& header,
                                        const std::vector<std::string>& folders);

// Called by both programs for --replay: the session at path, read whole and parsed, and the data
// in folders checked against it. When the data there differ and folders were not given by the
// player (no --data, --mod or --installed), the folders the session names are taken instead if
// the data there are the session's; folders then names them. False, with why on err, for a file
// that cannot be read, a damaged session (with its line) or data that differ (naming the files,
// the mod played and the folders it ran on, with what of them is not there; with force they are
// named and the replay goes on).
bool LoadSession(const std::string& path, std::vector<std::string>& folders, bool given, bool force,
                 Session& session, std::ostream& err);

// A folder of its own for a replay, removed with the object: the header's files that the game
// reads copied from folders (those they lack left out) and records.dat as the run's first open
// of it found it.
// While the object lives it is the process's current directory, so that the replay looks its
// names up in "." as a script run does (a path given relative to where the program started must
// be made absolute first). Throws std::runtime_error when it cannot be made.
class ReplayFolder {
 public:
  ReplayFolder(const Session& session, const std::vector<std::string>& folders);
  ~ReplayFolder();
  ReplayFolder(const ReplayFolder&) = delete;
  ReplayFolder& operator=(const ReplayFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path started_;  // the current directory before
};

}  // namespace host
