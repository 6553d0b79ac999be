#include "host/session/session_data.h"

#include "host/shared/bounded_file.h"
#include "host/shared/digest.h"
#include "host/shared/printable.h"
#include "tool/catalogue.h"

#include <stdlib.h>
#include <sys/stat.h>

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

void WriteWhole(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The SHA-256 of the file, read a block at a time: a data file costs no more memory than a block,
// however large it is. False when it cannot be read.
bool Sha256Of(const fs::path& path, std::array<uint8_t, 32>& digest) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  Sha256 sha;
  std::vector<char> block(1 << 16);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    sha.Add(block.data(), static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return false;
  digest = sha.Digest();
  return true;
}

// The largest data file a session keeps by its digest: far more than any the game reads (a
// picture is 64000 bytes), so that a huge or sparse file costs neither time nor space.
constexpr uintmax_t kLargestDigested = 64u << 20;

// A file a session can stand for: a regular file of the folder itself, not a symbolic link to
// anything anywhere, within the size the game reads.
bool Recordable(const fs::path& path) {
  std::error_code unknown;
  const fs::file_status status = fs::symlink_status(path, unknown);
  if (unknown || !fs::is_regular_file(status)) return false;
  const uintmax_t size = fs::file_size(path, unknown);
  return !unknown && size <= kLargestDigested;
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

// A file the game reads, whose contents change the run; the high-score table is kept as the
// run's first open of it finds it instead. Whatever else a folder holds (sessions, screenshots,
// a player's own files) is never opened by the game, so it costs no digest.
bool DigestedData(const std::string& lower) {
  const tool::DataFileInfo* info = tool::FindDataFile(lower);
  return info != nullptr && info->kind != tool::Kind::Records;
}

}  // namespace

SessionHeader DescribeData(const std::vector<std::string>& folders, uint32_t heapLimit,
                           bool mouseDriver, const std::string& mod) {
  SessionHeader header;
  header.program = TROMPELINO_VERSION;
  header.heapLimit = heapLimit;
  header.mouseDriver = mouseDriver;
  std::error_code unknown;
  for (const std::string& folder : folders) {
    std::string path = fs::absolute(folder, unknown).lexically_normal().string();
    if (unknown) path = folder;
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    header.folders.push_back(path);
  }
  if (!mod.empty()) {
    const fs::path canonical = fs::weakly_canonical(mod, unknown);
    header.mod = (unknown ? fs::path(mod) : canonical).string();
  }
  std::vector<fs::path> paths;
  for (const auto& [lower, path] : Lookup(folders)) {
    if (DigestedData(lower)) paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  for (const fs::path& path : paths) {
    if (!Recordable(path)) {
      header.unrecorded.push_back(path.filename().string());
      continue;
    }
    header.files.push_back({path.filename().string(), {}});
    if (!Sha256Of(path, header.files.back().sha256)) {
      throw std::runtime_error("cannot read " + Printable(path.string()));
    }
  }
  return header;
}

std::vector<std::string> DifferingFiles(const SessionHeader& header,
                                        const std::vector<std::string>& folders) {
  const std::map<std::string, fs::path> found = Lookup(folders);
  std::vector<std::string> differing;
  for (const FileDigest& f : header.files) {
    // What the game never opens cannot change the replay: whatever a session names (an older
    // one, or one made to cost a digest of every file in the folder) costs nothing.
    if (!DigestedData(Lower(f.name))) continue;
    std::array<uint8_t, 32> digest{};
    const auto it = found.find(Lower(f.name));
    if (it == found.end() || !Recordable(it->second) || !Sha256Of(it->second, digest) ||
        digest != f.sha256) {
      differing.push_back(f.name);
    }
  }
  return differing;
}

namespace {

bool Missing(const std::string& folder) {
  std::error_code unknown;
  return !fs::is_directory(folder, unknown);
}

// What of the places the session names is not here.
void SayWhatIsMissing(const SessionHeader& header, std::ostream& err) {
  if (!header.mod.empty()) {
    err << "  the session was played with the mod "
        << Printable(fs::path(header.mod).filename().string()) << " in " << Printable(header.mod)
        << (Missing(header.mod) ? ", which is not there" : "")
        << " (--mod DIR, or --mod NAME for a mod in mods/, plays it from elsewhere)\n";
  }
  std::vector<std::string> gone;
  for (const std::string& folder : header.folders) {
    if (Missing(folder)) gone.push_back(folder);
  }
  if (!header.folders.empty()) {
    err << "  it ran on the data in";
    for (const std::string& folder : header.folders) err << ' ' << Printable(folder);
    if (!gone.empty()) {
      err << "; not there:";
      for (const std::string& folder : gone) err << ' ' << Printable(folder);
    }
    err << " (--data DIR replays it on the data in DIR)\n";
  }
}

}  // namespace

bool LoadSession(const std::string& path, std::vector<std::string>& folders, bool given, bool force,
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
  if (!session.header.unrecorded.empty()) {
    err << Printable(path) << ": the session does not keep";
    for (const std::string& name : session.header.unrecorded) err << ' ' << Printable(name);
    err << " (a symbolic link, or larger than the game reads): the replay may differ\n";
  }
  std::vector<std::string> differing = DifferingFiles(session.header, folders);
  if (differing.empty()) return true;
  // Not told where: the data it was recorded on, when they are still there as they were.
  const std::vector<std::string>& own = session.header.folders;
  if (!given && !own.empty() && own != folders && std::none_of(own.begin(), own.end(), Missing) &&
      DifferingFiles(session.header, own).empty()) {
    folders = own;
    return true;
  }
  err << Printable(path) << ": the data here differ from the session's:";
  for (const std::string& name : differing) err << ' ' << Printable(name);
  err << (force ? "\n" : " (--force replays it all the same)\n");
  SayWhatIsMissing(session.header, err);
  return force;
}

ReplayFolder::ReplayFolder(const Session& session, const std::vector<std::string>& folders) {
  const std::map<std::string, fs::path> found = Lookup(folders);
  std::string pattern = (fs::temp_directory_path() / "trompelino-replay-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder for the replay in " +
                             fs::temp_directory_path().string());
  }
  path_ = pattern;
  try {
    for (const FileDigest& f : session.header.files) {
      const auto it = found.find(Lower(f.name));
      // A file that cannot be copied is missing from the replay, as one that is not there; one
      // the game never opens takes no room.
      std::error_code unreadable;
      if (DigestedData(Lower(f.name)) && it != found.end() && Recordable(it->second)) {
        fs::copy_file(it->second, path_ / f.name, unreadable);
      }
    }
    // records.dat as the run's first open found it: missing, denied (and maybe unreadable) or
    // with its bytes; when the run never opened it, a replay that does finds none.
    const RecordsStart& r = session.records;
    if (r.opened && r.error != 2) {
      const fs::path records = path_ / kRecordsName;
      WriteWhole(records, r.bytes);
      if (r.error != 0) ::chmod(records.c_str(), r.readable ? 0444 : 0);
    }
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
