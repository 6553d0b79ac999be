// The player's mods: a mod found by its folder or by its name in the mods folder, known by its
// name and the digest of its files, its high scores kept apart by both; and the mods listed.
#pragma once

#include <string>
#include <vector>

#include "host/shared/data_folders.h"

namespace host {

// The folder of the player's mods: mods/ in the folder written (the player's folder; the data
// folder of --data or of the build tree; the current directory when there is none).
std::string ModsFolder(const DataFolders& data);

// The folder of `--mod VALUE`: the folder VALUE names (a path, or a folder of that name in the
// current directory), else the mod of that name in the mods folder of data, letter case aside.
// False, with problem naming the nearest mod there, when there is none.
bool FindMod(const std::string& value, const DataFolders& data, std::string& dir,
             std::string& problem);

// What a mod is known by: the name of its folder, and the first 12 hexadecimal digits of the
// digest of the files the game reads in it (records.dat aside), so that two mods of one name, or
// a mod and its next version, are two mods.
struct ModName {
  std::string name, digest;
  // "NAME-DIGEST": the folder of its high scores.
  std::string Key() const { return name + "-" + digest; }
};

// Throws std::runtime_error naming the file when a file of the folder cannot be read.
ModName NameOfMod(const std::string& folder);

// `--mod VALUE` over the data folders, the mod found by FindMod. The mod is looked up before the
// data, and below it none of the player's own files, so a mod starts from the standard high-score
// table, unless it brings its own. The mod's table is written in scores/NAME-DIGEST of the folder
// written, made when missing; a table of the mod's name that an earlier version kept in mods/NAME
// (a folder of no other data file) is moved there, once. folder is set to the mod's folder. False,
// with problem saying why and what to do, when no such mod is found or its table's folder cannot be
// made or is a link.
bool UseMod(const std::string& value, DataFolders& data, std::string& folder, std::string& problem);

struct ModListing {
  std::string folder;
  ModName name;
  std::vector<std::string> errors;  // what `trompelino-tool check --mod` finds, as it prints it
};

// Every mod in the mods folder, in name order: each folder that holds a file the game reads
// other than records.dat, checked over the data folders (without the player's own files).
// Throws std::runtime_error naming a file that cannot be read.
std::vector<ModListing> ListMods(const DataFolders& data);

}  // namespace host
