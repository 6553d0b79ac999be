/*
 * Boils a session header down to one digest by hashing a line for each catalogued file, so the
 * catalogue's order decides the result, not the header's.
 */
#include "host/shared/board.h"

#include "host/shared/digest.h"
#include "tool/catalogue.h"

namespace host {

std::vector<std::string_view> BoardFiles() {
  std::vector<std::string_view> names;
  for (const tool::DataFileInfo& file : tool::DataFiles()) {
    if (file.kind != tool::Kind::Records) names.push_back(file.name);
  }
  return names;
}

std::string DigestOf(const SessionHeader& header, std::string_view name) {
  for (const FileDigest& f : header.files) {
    if (tool::SameName(f.name, name)) return DigestText(f.sha256);
  }
  return "-";
}

std::string LevelSet(const SessionHeader& header) {
  Sha256 digest;
  for (const std::string_view name : BoardFiles()) {
    // A file the header lacks still adds its line, ending in "-", so its absence changes the
    // digest too.
    const std::string line = std::string(name) + " " + DigestOf(header, name) + "\n";
    digest.Add(line.data(), line.size());
  }
  return DigestText(digest.Digest());
}

}  // namespace host
