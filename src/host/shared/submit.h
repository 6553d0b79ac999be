// Sending a session to a score server (trompelino-scores), only when the player asks with
// --submit URL: the server replays it and puts its games on the board by their replay's score.
// The client itself is a module, trompelino-submit.so (beside the programs in the build tree, in
// lib/<multiarch>/trompelino installed), loaded only when a session is sent.
#pragma once

#include <ostream>
#include <string>

namespace host {

// Called by both programs after the run: posts the session file at path to the server at url
// (http:// or https://, with a path before /sessions when the server lives below one), then
// waits up to waitSeconds for its verdict. Writes what the server answered to out: the
// session's number there, then the scores it verified or why it refused it. False, with why on
// err, when the client cannot be loaded, the file cannot be read, the server cannot be reached
// or refused the session.
bool SubmitSession(const std::string& url, const std::string& path, std::ostream& out,
                   std::ostream& err, int waitSeconds = 60);

}  // namespace host
