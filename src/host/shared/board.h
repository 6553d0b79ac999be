// What names a board of high scores, and a mod: the digests of the files the game reads, so that
// other files beside them do not matter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/session/session.h"

namespace host {

// The data files the game reads, records.dat aside: the high scores are the player's, not the
// board's.
std::vector<std::string_view> BoardFiles();

// The digest the header gives a file of that name (letter case aside), in lower-case hex; "-"
// when it has none.
std::string DigestOf(const SessionHeader& header, std::string_view name);

// The digest that names a board: the SHA-256 of the names and digests of every file the game
// reads (the level file among them) as the header gives them, so that a mod is a board of its
// own and files the game never opens do not matter. Lower-case hex.
std::string LevelSet(const SessionHeader& header);

}  // namespace host
