/*
 * Decides which folders hold the program's data, in what order, and where screenshots go. A folder
 * given by the caller is used alone; otherwise the executable's own location decides between a
 * build tree's data folder and the player's folder paired with the installed one. Failures return
 * false or an empty result, and data is filled in only after the checks have passed.
 */
#include "host/shared/data_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

bool UsableFolder(const fs::path& dir, std::string& problem) {
  std::error_code error;
  if (!fs::is_directory(dir, error)) {
    // error is set only when the lookup itself failed; a path to a plain file leaves it clear and
    // gets the fixed text.
    problem = dir.string() + ": " + (error ? error.message() : "not a folder");
    return false;
  }
  return true;
}

fs::path ExecutableFolder(std::string& problem) {
  std::error_code error;
  // On Linux this link names the running executable, so neither the current directory nor the
  // search path matters.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    problem = "cannot tell where the program is: " + error.message();
    return {};
  }
  return self.parent_path();
}

std::string Home() {
  const char* home = std::getenv("HOME");
  // Only an absolute $HOME counts; an unset, empty or relative one falls through to the password
  // database.
  if (home != nullptr && home[0] == '/') return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit, hence the fallback size.
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry is reported as status 0 with found null, so both are tested. pw_dir
  // points into buffer and is copied into the returned string before buffer goes.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return {};
  }
  return found->pw_dir;
}

}  // namespace

bool GivenFolder(const std::string& dir, DataFolders& data, std::string& problem) {
  if (!UsableFolder(dir, problem)) return false;
  std::error_code error;
  const fs::path absolute = fs::absolute(dir, error);
  data.folders = {absolute.string()};
  data.screenshots = absolute.string();
  return true;
}

namespace {

// The folder of the XDG variable's name, or below home; a relative one is to be ignored.
std::string XdgFolder(const char* variable, const char* belowHome) {
  const char* xdg = std::getenv(variable);
  if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "trompelino").string();
  const std::string home = Home();
  if (home.empty()) return {};
  return (fs::path(home) / belowHome / "trompelino").string();
}

}  // namespace

std::string PlayerFolder() {
  // With the variable unset and a home of /h, this gives /h/.local/share/trompelino; with neither,
  // an empty string.
  return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string ConfigFolder() {
  return XdgFolder("XDG_CONFIG_HOME", ".config");
}

namespace {

// The executable beside the build's CMakeCache.txt.
bool InBuildTree(const fs::path& executable) {
  std::error_code error;
  return fs::exists(executable / "CMakeCache.txt", error);
}

}  // namespace

std::string ProgramPart(const std::string& name, const std::string& installed,
                        std::string& problem) {
  const fs::path executable = ExecutableFolder(problem);
  if (executable.empty()) return "";
  // installed is relative to the executable's folder, and the ".." parts are folded as text:
  // /usr/bin with ../lib/x becomes /usr/lib/x.
  return (InBuildTree(executable) ? executable / name : (executable / installed).lexically_normal())
      .string();
}

bool FoundFolders(DataFolders& data, std::string& problem) {
  const fs::path executable = ExecutableFolder(problem);
  if (executable.empty()) return false;
  std::error_code error;
  if (InBuildTree(executable)) {
    return GivenFolder((executable / "data").string(), data, problem);
  }
  const fs::path installed =
      fs::weakly_canonical(executable / TROMPELINO_INSTALLED_DATA, error).lexically_normal();
  if (!UsableFolder(installed, problem)) {
    // problem already begins with the folder's path, so the new text is put in front of it.
    problem = "no installed data folder at " + problem;
    return false;
  }
  const std::string player = PlayerFolder();
  if (player.empty()) {
    problem =
        "no home folder for the player's data: neither $HOME nor the password database give one";
    return false;
  }
  // A folder that already exists is no error here, so this can run at every start.
  fs::create_directories(player, error);
  if (error || !fs::is_directory(player, error)) {
    problem = "cannot make the player's folder " + player + ": " +
              (error ? error.message() : "not a folder");
    return false;
  }
  // Creating a file in a folder takes both write and search permission.
  if (::access(player.c_str(), W_OK | X_OK) != 0) {
    problem = "cannot write in the player's folder " + player + ": " + std::strerror(errno);
    return false;
  }
  // The player's folder comes ahead of the installed one, and screenshots go there because it is
  // the one checked for writing.
  data.folders = {player, installed.string()};
  data.screenshots = player;
  return true;
}

bool ChosenFolders(const std::string& dir, DataFolders& data, std::string& problem) {
  return dir.empty() ? FoundFolders(data, problem) : GivenFolder(dir, data, problem);
}

}  // namespace host
