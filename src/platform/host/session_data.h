// The data a session ran on: the digests of the files the program could read and the high scores
// it started with, taken from the data folder when recording, checked and laid out afresh in a
// private folder when replaying.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/session.h"

namespace host {

// The name of the high-score file, kept whole in the header rather than by its digest.
constexpr const char* kRecordsName = "records.dat";

// Called by a host that records, before the program starts: the header of a session on the data
// in folders (looked up in this order, as the emulated current directory does, without regard to
// case), with every regular file there but records.dat and the files hosts write (sessions .rec
// and screenshots .png) by digest. Throws std::runtime_error when a file cannot be read.
SessionHeader DescribeData(const std::vector<std::string>& folders, uint32_t heapLimit,
                           bool mouseDriver);

// The files of the header that folders lack or hold with other contents, in name order.
std::vector<std::string> DifferingFiles(const SessionHeader& header,
                                        const std::vector<std::string>& folders);

// Called by both programs for --replay: the session at path, read whole and parsed, and the data
// in folders checked against it. False, with why on err, for a file that cannot be read, a
// damaged session (with its line) or data that differ (naming the files; with force they are
// named and the replay goes on).
bool LoadSession(const std::string& path, const std::vector<std::string>& folders, bool force,
                 Session& session, std::ostream& err);

// A folder of its own for a replay, removed with the object: the header's files copied from
// folders (those they lack left out) and records.dat with the header's bytes. While the object
// lives it is the process's current directory, so that the replay looks its names up in "." as a
// script run does (a path given relative to where the program started must be made absolute
// first). Throws std::runtime_error when it cannot be made.
class ReplayFolder {
 public:
  ReplayFolder(const SessionHeader& header, const std::vector<std::string>& folders);
  ~ReplayFolder();
  ReplayFolder(const ReplayFolder&) = delete;
  ReplayFolder& operator=(const ReplayFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path started_;  // the current directory before
};

}  // namespace host
