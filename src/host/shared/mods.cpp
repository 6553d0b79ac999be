#include "host/shared/mods.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "host/session/session_data.h"
#include "host/shared/board.h"
#include "host/shared/printable.h"
#include "tool/catalogue.h"
#include "tool/check.h"
#include "tool/near_names.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Of a digest's 64 digits, as many as tell mods apart at a glance and in a folder's name.
constexpr size_t kShownDigits = 12;

// A folder is a mod when it holds a file the game reads, its own high scores aside: a folder of
// only records.dat is a table an earlier version kept, not a mod.
bool HoldsDataFile(const fs::path& folder) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const tool::DataFileInfo* file = tool::FindDataFile(name);
    std::error_code unusable;
    if (file != nullptr && file->kind != tool::Kind::Records && entry.is_regular_file(unusable)) {
      return true;
    }
  }
  return false;
}

// The names of the mods in the folder, in name order.
std::vector<std::string> ModsIn(const fs::path& mods) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(mods, error)) {
    std::error_code unusable;
    if (entry.is_directory(unusable) && HoldsDataFile(entry.path())) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool IsLink(const fs::path& path) {
  std::error_code error;
  return fs::is_symlink(fs::symlink_status(path, error));
}

// An earlier version kept a mod's table in mods/NAME: the first mod of that name played takes it.
void TakeOldTable(const fs::path& old, const fs::path& mod, const fs::path& scores) {
  std::error_code error;
  const fs::path table = scores / kRecordsName;
  if (fs::exists(fs::symlink_status(table, error)) || fs::equivalent(old, mod, error) ||
      IsLink(old) || !fs::is_directory(fs::symlink_status(old, error)) ||
      !fs::is_regular_file(fs::symlink_status(old / kRecordsName, error)) || HoldsDataFile(old)) {
    return;
  }
  fs::rename(old / kRecordsName, table, error);
  if (!error) fs::remove(old, error);  // only when nothing else is left there
}

}  // namespace

std::string ModsFolder(const DataFolders& data) {
  const fs::path written = data.folders.empty() ? fs::current_path() : fs::path(data.folders[0]);
  return (written / "mods").string();
}

bool FindMod(const std::string& value, const DataFolders& data, std::string& dir,
             std::string& problem) {
  const fs::path mods = ModsFolder(data);
  std::error_code error;
  if (value.find('/') != std::string::npos || value == "." || value == ".." ||
      fs::is_directory(value, error)) {
    dir = value;
    return true;
  }
  const std::vector<std::string> names = ModsIn(mods);
  std::vector<std::string> same;
  for (const std::string& name : names) {
    if (name == value) same = {name};
    if (name == value) break;
    if (tool::SameName(name, value)) same.push_back(name);
  }
  if (same.size() == 1) {
    dir = (mods / same.front()).string();
    return true;
  }
  problem = "no mod " + value + ": no folder of that name here, and no mod of that name in " +
            mods.string();
  if (same.size() > 1) {
    problem += " but for letter case, where ";
    for (size_t i = 0; i < same.size(); ++i) problem += (i > 0 ? " and " : "") + same[i];
    problem += " are";
  } else if (const std::string near = tool::NearestName(value, names); !near.empty()) {
    problem += "; did you mean " + near + "?";
  }
  problem += " (trompelino --mods lists the player's mods)";
  return false;
}

ModName NameOfMod(const std::string& folder) {
  std::error_code error;
  const fs::path canonical = fs::canonical(folder, error);
  ModName name;
  name.name = (error ? fs::path(folder) : canonical).filename().string();
  name.digest = LevelSet(DescribeData({folder}, 0, true)).substr(0, kShownDigits);
  return name;
}

bool UseMod(const std::string& value, DataFolders& data, std::string& folder,
            std::string& problem) {
  std::string dir;
  if (!FindMod(value, data, dir, problem)) return false;
  std::error_code error;
  if (!fs::is_directory(dir, error)) {
    problem = dir + ": " + (error ? error.message() : "not a folder");
    return false;
  }
  const fs::path mod = fs::canonical(dir, error);
  // The canonical path names the folder itself, never "." or "..", so the name stays one folder
  // below scores/.
  if (error || mod.filename().empty()) {
    problem = dir + ": a mod is a folder with a name of its own";
    return false;
  }
  ModName name;
  try {
    name = NameOfMod(mod.string());
  } catch (const std::exception& unreadable) {
    problem = unreadable.what();
    return false;
  }
  const fs::path written = data.folders.empty() ? fs::current_path() : fs::path(data.folders[0]);
  const fs::path scores = written / "scores" / name.Key();
  // The mod's table is written there: never through a link planted in the player's folder.
  for (const fs::path& made : {written / "scores", scores}) {
    if (IsLink(made)) {
      problem = "the mod's folder " + made.string() +
                " is a symbolic link, and a link is never written through";
      return false;
    }
  }
  fs::create_directories(scores, error);
  if (error || !fs::is_directory(scores, error) || IsLink(scores)) {
    problem = "cannot make the mod's folder " + scores.string() + ": " +
              (error ? error.message() : "not a folder");
    return false;
  }
  TakeOldTable(written / "mods" / name.name, mod, scores);
  std::vector<std::string> folders = {scores.string(), mod.string()};
  // The folder written holds the player's table; when it is the data itself, it stays below.
  const size_t from = data.folders.size() > 1 ? 1 : 0;
  if (data.folders.empty()) folders.push_back(written.string());
  folders.insert(folders.end(), data.folders.begin() + static_cast<std::ptrdiff_t>(from),
                 data.folders.end());
  data.folders = std::move(folders);
  folder = mod.string();
  return true;
}

std::vector<ModListing> ListMods(const DataFolders& data) {
  const fs::path mods = ModsFolder(data);
  // Checked over the game's data, as the mod is played: without the player's own table.
  tool::Folders below;
  const size_t from = data.folders.size() > 1 ? 1 : 0;
  for (size_t i = from; i < data.folders.size(); ++i) below.emplace_back(data.folders[i]);
  if (data.folders.empty()) below.emplace_back(fs::current_path());
  std::vector<ModListing> listed;
  for (const std::string& entry : ModsIn(mods)) {
    ModListing mod;
    mod.folder = (mods / entry).string();
    mod.name = NameOfMod(mod.folder);
    tool::Folders folders = {mod.folder};
    folders.insert(folders.end(), below.begin(), below.end());
    for (const tool::Problem& p : tool::CheckData(folders)) {
      if (p.error) mod.errors.push_back(tool::FormatProblem(p));
    }
    listed.push_back(std::move(mod));
  }
  return listed;
}

}  // namespace host
