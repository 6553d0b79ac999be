// The sessions the window keeps of the player's games without being asked, in the sessions
// folder of the player's folder, each named by the local time its run started: the last
// kKeptSessions of them, and every one of a game that entered the high-score table, which is
// never dropped. A run that played no game and ended well (closed at the notice, say) keeps
// none and so pushes none out.
#pragma once

#include <ctime>
#include <ostream>
#include <string>

#include "host/session/session.h"

namespace host {

constexpr const char* kSessionsFolder = "sessions";
// The sessions kept besides those of high scores.
constexpr size_t kKeptSessions = 10;

// Called by the window before a game: the path of a new session started at when in folder's
// sessions folder (made when missing), "YYYY-MM-DD-HHMMSS.rec" or, when that is taken,
// "YYYY-MM-DD-HHMMSS-N.rec". Throws std::runtime_error when that folder cannot be made or is a
// symbolic link, which would have the sessions written elsewhere.
std::string NewSessionPath(const std::string& folder, std::time_t when);

// The high-score table as the machine's current folder holds it now: opened when it is there,
// with its bytes.
RecordsStart RecordsNow();

// Called by the window once the session at path (one NewSessionPath named) is complete, with the
// table as the run left it: the session removed when it played no game and ended by a close or
// an exit 0; renamed "...-high-score.rec" when the table is not as the run found it (a game
// entered it); then the oldest sessions of the folder beyond kKeptSessions that are no high
// score's removed. Returns where the session is now, empty when it was removed. A session that
// cannot be read is left as it is.
std::string KeepSession(const std::string& path, const RecordsStart& recordsNow);

// `trompelino --sessions`: the kept sessions of folder, oldest first, a line each with its date,
// how it ended, its games' scores, the mod played, whether it holds a high score, and its path.
void ListSessions(const std::string& folder, std::ostream& out);

}  // namespace host
