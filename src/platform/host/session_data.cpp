#include "platform/host/session_data.h"

#include <openssl/evp.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace host {
namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool ReadWhole(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void WriteWhole(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::array<uint8_t, 32> Sha256(const std::vector<uint8_t>& bytes) {
  std::array<uint8_t, 32> digest{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 ||
      size != digest.size()) {
    throw std::runtime_error("SHA-256 failed");
  }
  return digest;
}

// A name the session file can hold as one word, and one the program could open.
bool Nameable(const std::string& name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  }
  return !name.empty();
}

bool WrittenByHosts(const std::string& lower) {
  return lower.ends_with(".rec") || lower.ends_with(".png");
}

}  // namespace

SessionHeader DescribeData(const fs::path& dir, uint32_t heapLimit, bool mouseDriver) {
  SessionHeader header;
  header.program = TROMPELINO_VERSION;
  header.heapLimit = heapLimit;
  header.mouseDriver = mouseDriver;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (Nameable(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string lower = Lower(name);
    if (WrittenByHosts(lower)) continue;
    std::vector<uint8_t> bytes;
    if (!ReadWhole(dir / name, bytes)) throw std::runtime_error("cannot read " + name);
    if (lower == kRecordsName && !header.hasRecords) {
      header.hasRecords = true;
      header.records = std::move(bytes);
    } else if (lower != kRecordsName) {
      header.files.push_back({name, Sha256(bytes)});
    }
  }
  return header;
}

std::vector<std::string> DifferingFiles(const SessionHeader& header, const fs::path& dir) {
  std::vector<std::string> differing;
  for (const FileDigest& f : header.files) {
    std::vector<uint8_t> bytes;
    if (!ReadWhole(dir / f.name, bytes) || Sha256(bytes) != f.sha256) differing.push_back(f.name);
  }
  return differing;
}

ReplayFolder::ReplayFolder(const SessionHeader& header, const fs::path& dir) {
  std::string pattern = (fs::temp_directory_path() / "trompelino-replay-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder for the replay in " +
                             fs::temp_directory_path().string());
  }
  path_ = pattern;
  try {
    for (const FileDigest& f : header.files) {
      std::vector<uint8_t> bytes;
      if (ReadWhole(dir / f.name, bytes)) WriteWhole(path_ / f.name, bytes);
    }
    if (header.hasRecords) WriteWhole(path_ / kRecordsName, header.records);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    throw;
  }
}

ReplayFolder::~ReplayFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace host
