// Where the game's data lives: the folders the emulated current directory looks names up in, and
// where screenshots go.
#pragma once

#include <string>
#include <vector>

namespace host {

struct DataFolders {
  // Looked up in this order. The first is the one written: a file opened for writing that lies
  // only in a later folder is copied into it first.
  std::vector<std::string> folders;
  std::string screenshots;
};

// `--data DIR`: DIR alone, read and written. False, with problem saying why, when it is no folder.
bool GivenFolder(const std::string& dir, DataFolders& data, std::string& problem);

// What the programs find without `--data`. In the build tree (the executable beside the build's
// CMakeCache.txt) the build's data folder. Installed, the player's folder, made when missing,
// over the installed folder found relative to the executable. False, with problem naming the
// path that failed and why, when neither is usable.
bool FoundFolders(DataFolders& data, std::string& problem);

// A part of the programs kept apart from them: in the build tree the file name beside the
// executable, installed the path installed relative to the executable's folder. Empty, with
// problem saying why, when the executable cannot be found.
std::string ProgramPart(const std::string& name, const std::string& installed,
                        std::string& problem);

// GivenFolder(dir) when dir is not empty, else FoundFolders.
bool ChosenFolders(const std::string& dir, DataFolders& data, std::string& problem);

// The player's folder: $XDG_DATA_HOME/trompelino, else ~/.local/share/trompelino with the home
// from $HOME, else from the password database. Empty when there is no home.
std::string PlayerFolder();
// The player's config folder: $XDG_CONFIG_HOME/trompelino, default ~/.config/trompelino; empty
// without a home.
std::string ConfigFolder();

}  // namespace host
