// The verdict on a session: replayed headless, what its games scored by the replay's own count,
// never by what the player's side says. The score server trusts nothing else.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/session/session.h"
#include "host/shared/board.h"

namespace host {

// Exit statuses of `trompelino-script --verify`.
constexpr int kVerified = 0, kNotVerified = 1, kDamaged = 2;

// Called by trompelino-script's main for --verify: the session at path checked against the data
// in folders and program replayed on a private copy of them, with at most timeLimitMs of machine
// time (0: the session's own length). Writes one JSON object and a line feed to out and returns
// kVerified when the replay reached the session's end as it was recorded, kNotVerified when it
// did not (another program, other data, a run that went otherwise) or ended in a fault of the
// program, kDamaged when the file cannot be read or is not a session.
int VerifySession(const std::string& path, const std::vector<std::string>& folders,
                  uint64_t timeLimitMs, void (*program)(), std::ostream& out);

}  // namespace host
