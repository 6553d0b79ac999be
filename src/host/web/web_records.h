// The player's high scores in the browser: the player's folder lives in the browser's storage
// (IndexedDB, mounted by the page at /player and loaded before the program starts). It is the
// first folder of the game's current directory, so records.dat is written there; each time the
// game wrote it, the page stores the folder.
#pragma once

#include <string>

namespace host {

constexpr const char* kPlayerFolder = "/player";
constexpr const char* kGameFolder = "/trompelino";

// Called by the page's main before the program starts, with the folder the game writes its
// records.dat in (the player's folder, or a mod's folder in it); empty: none is watched.
void WatchRecords(const std::string& folder);
// Called by the web host at idle points where it sleeps: when records.dat differs from what
// was last seen (its size or the time of its last write), the page stores the player's folder.
void StoreRecordsIfWritten();

}  // namespace host
