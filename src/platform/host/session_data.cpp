#include "platform/host/session_data.h"

#include "platform/host/bounded_file.h"
#include "platform/host/printable.h"

#include <gcrypt.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

namespace host {
namespace {

namespace fs = std::filesystem;

// Some days of play.
constexpr size_t kLargestSession = 256 << 20;

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The files are regular ones the lookup found: read in one go.
bool ReadWhole(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  return in.gcount() == size;
}

void WriteWhole(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The SHA-256 of the file, read a block at a time: a data file costs no more memory than a block,
// however large it is. False when it cannot be read.
bool Sha256(const fs::path& path, std::array<uint8_t, 32>& digest) {
  // The library that SDL's own system libraries already bring into the process: the digests
  // load no library of their own (one that needs megabytes before the first frame).
  static const bool ready = gcry_check_version(nullptr) != nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  gcry_md_hd_t handle = nullptr;
  if (!ready || gcry_md_open(&handle, GCRY_MD_SHA256, 0) != 0) {
    throw std::runtime_error("SHA-256 failed");
  }
  const std::unique_ptr<gcry_md_handle, decltype(&gcry_md_close)> context(handle, gcry_md_close);
  std::vector<char> block(1 << 16);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    gcry_md_write(context.get(), block.data(), static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return false;
  std::copy_n(gcry_md_read(context.get(), GCRY_MD_SHA256), digest.size(), digest.begin());
  return true;
}

// A name the session file can hold as one word, and one the program could open.
bool Nameable(const std::string& name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  }
  return !name.empty();
}

// The data files by lower-case name: the first folder that has one, and the first real name there
// in name order, as the emulated current directory finds it.
std::map<std::string, fs::path> Lookup(const std::vector<std::string>& folders) {
  std::map<std::string, fs::path> found;
  for (const std::string& folder : folders) {
    std::map<std::string, fs::path> here;
    std::error_code missing;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, missing)) {
      const std::string name = entry.path().filename().string();
      // As the file service finds names: a link that leads nowhere, or round in a loop, names no
      // file the game could open.
      std::error_code unusable;
      if (!entry.is_regular_file(unusable) || !Nameable(name)) continue;
      auto [it, added] = here.emplace(Lower(name), entry.path());
      if (!added && name < it->second.filename().string()) it->second = entry.path();
    }
    found.merge(here);
  }
  return found;
}

// Sessions and screenshots, and the hidden new version of a file that a killed program left
// behind: none of them is data the game reads.
bool WrittenByHosts(const std::string& lower) {
  return lower.ends_with(".rec") || lower.ends_with(".png") || lower.starts_with('.');
}

}  // namespace

SessionHeader DescribeData(const std::vector<std::string>& folders, uint32_t heapLimit,
                           bool mouseDriver) {
  SessionHeader header;
  header.program = TROMPELINO_VERSION;
  header.heapLimit = heapLimit;
  header.mouseDriver = mouseDriver;
  std::vector<fs::path> paths;
  for (const auto& [lower, path] : Lookup(folders)) {
    if (!WrittenByHosts(lower)) paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  for (const fs::path& path : paths) {
    const std::string name = path.filename().string();
    bool read = false;
    if (Lower(name) == kRecordsName) {
      header.hasRecords = true;
      read = ReadWhole(path, header.records);
    } else {
      header.files.push_back({name, {}});
      read = Sha256(path, header.files.back().sha256);
    }
    if (!read) throw std::runtime_error("cannot read " + Printable(path.string()));
  }
  return header;
}

std::vector<std::string> DifferingFiles(const SessionHeader& header,
                                        const std::vector<std::string>& folders) {
  const std::map<std::string, fs::path> found = Lookup(folders);
  std::vector<std::string> differing;
  for (const FileDigest& f : header.files) {
    std::array<uint8_t, 32> digest{};
    const auto it = found.find(Lower(f.name));
    if (it == found.end() || !Sha256(it->second, digest) || digest != f.sha256) {
      differing.push_back(f.name);
    }
  }
  return differing;
}

bool LoadSession(const std::string& path, const std::vector<std::string>& folders, bool force,
                 Session& session, std::ostream& err) {
  std::string text, problem;
  if (ReadBoundedFile(path, kLargestSession, text, problem) != FileRead::Done) {
    err << Printable(problem) << '\n';
    return false;
  }
  SessionError error;
  if (!ParseSession(text, session, error)) {
    err << Printable(path) << ':' << error.line << ": " << Printable(error.message) << '\n';
    return false;
  }
  const std::vector<std::string> differing = DifferingFiles(session.header, folders);
  if (differing.empty()) return true;
  err << Printable(path) << ": the data here differ from the session's:";
  for (const std::string& name : differing) err << ' ' << Printable(name);
  err << (force ? "\n" : " (--force replays it all the same)\n");
  return force;
}

ReplayFolder::ReplayFolder(const SessionHeader& header, const std::vector<std::string>& folders) {
  const std::map<std::string, fs::path> found = Lookup(folders);
  std::string pattern = (fs::temp_directory_path() / "trompelino-replay-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder for the replay in " +
                             fs::temp_directory_path().string());
  }
  path_ = pattern;
  try {
    for (const FileDigest& f : header.files) {
      const auto it = found.find(Lower(f.name));
      // A file that cannot be copied is missing from the replay, as one that is not there.
      std::error_code unreadable;
      if (it != found.end()) fs::copy_file(it->second, path_ / f.name, unreadable);
    }
    if (header.hasRecords) WriteWhole(path_ / kRecordsName, header.records);
    started_ = fs::current_path();
    fs::current_path(path_);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    throw;
  }
}

ReplayFolder::~ReplayFolder() {
  std::error_code ignored;
  fs::current_path(started_, ignored);
  fs::remove_all(path_, ignored);
}

}  // namespace host
