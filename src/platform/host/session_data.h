// The data a session ran on: the digests of the files the program could read and the high scores
// it started with, taken from the data folder when recording, checked and laid out afresh in a
// private folder when replaying.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/session.h"

namespace host {

// The name of the high-score file, kept whole in the header rather than by its digest.
constexpr const char* kRecordsName = "records.dat";

// Called by a host that records, before the program starts: the header of a session on the data
// in dir, with every regular file there but records.dat and the files hosts write (sessions
// .rec and screenshots .png) by digest. Throws std::runtime_error when a file cannot be read.
SessionHeader DescribeData(const std::filesystem::path& dir, uint32_t heapLimit, bool mouseDriver);

// The files of the header that dir lacks or holds with other contents, in name order.
std::vector<std::string> DifferingFiles(const SessionHeader& header,
                                        const std::filesystem::path& dir);

// A folder of its own for a replay, removed with the object: the header's files copied from dir
// (those dir lacks left out) and records.dat with the header's bytes. Throws std::runtime_error
// when it cannot be made.
class ReplayFolder {
 public:
  ReplayFolder(const SessionHeader& header, const std::filesystem::path& dir);
  ~ReplayFolder();
  ReplayFolder(const ReplayFolder&) = delete;
  ReplayFolder& operator=(const ReplayFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace host
