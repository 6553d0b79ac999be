// The score server's client, a module of its own: the programs load it (and with it the HTTP
// library, TLS and the compressors) only when a session is sent, so that none of it weighs on
// their start. Its one entry is SubmitSession's, as submit.h says.
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/shared/bounded_file.h"

namespace host {
namespace {

using Json = nlohmann::json;

// As large a session as a server takes by default, with room.
constexpr size_t kLargestSubmission = 64 << 20;

// The field as text, whatever its JSON type: a string comes without its quotes, the number 17 as
// "17", and a missing key as an empty string. v must be an object.
std::string Field(const Json& v, const char* key) {
  const auto it = v.find(key);
  if (it == v.end()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// What the server said about a request it refused.
std::string Why(const httplib::Result& res) {
  if (!res) {
    return res.error() == httplib::Error::Connection ? "cannot connect"
                                                     : httplib::to_string(res.error());
  }
  // Parsed without exceptions: a body that is no JSON gives a discarded value, which is no object,
  // so only the status is reported.
  const Json v = Json::parse(res->body, nullptr, false);
  const std::string error = v.is_object() ? Field(v, "error") : "";
  return "HTTP " + std::to_string(res->status) + (error.empty() ? "" : ": " + error);
}

}  // namespace

}  // namespace host

// Checks the address, reads the session, posts it and then polls for the verdict until there is
// one or the time is up. It has C linkage so that dlsym finds it under this plain name.
extern "C" bool trompelino_submit_session(const std::string& url, const std::string& path,
                                          std::ostream& out, std::ostream& err, int waitSeconds) {
  using namespace host;
  const size_t scheme = url.find("://");
  // The whole scheme is compared, and its case counts: HTTP in capitals is refused.
  if (scheme == std::string::npos ||
      (url.compare(0, scheme, "http") != 0 && url.compare(0, scheme, "https") != 0)) {
    err << "not a server address: " << url << " (http://HOST:PORT or https://HOST)\n";
    return false;
  }
  // The search starts behind the scheme's own slashes. An address with HOST:8080/a/ after the
  // scheme is split before /a/, and the base becomes /a; without a path the base is empty.
  const size_t slash = url.find('/', scheme + 3);
  const std::string origin = url.substr(0, slash);
  std::string base = slash == std::string::npos ? "" : url.substr(slash);
  while (base.ends_with('/')) base.pop_back();

  std::string bytes, problem;
  if (ReadBoundedFile(path, kLargestSubmission, bytes, problem) != FileRead::Done) {
    err << problem << '\n';
    return false;
  }
  httplib::Client client(origin);
  if (!client.is_valid()) {
    err << "not a server address: " << url << '\n';
    return false;
  }
  // In seconds, and separate from waitSeconds: the deadline below is looked at only between
  // requests, so a slow one can outlast it.
  client.set_connection_timeout(10);
  client.set_read_timeout(30);
  client.set_write_timeout(30);
  const httplib::Result posted = client.Post(base + "/sessions", bytes, "application/octet-stream");
  if (!posted || (posted->status != 200 && posted->status != 202)) {
    err << "the server at " << url << " did not take " << path << ": " << Why(posted) << '\n';
    return false;
  }
  const Json answer = Json::parse(posted->body, nullptr, false);
  const std::string id = answer.is_object() ? Field(answer, "id") : "";
  if (id.empty()) {
    err << "the server at " << url << " answered no session number\n";
    return false;
  }
  // A non-empty id means that answer is an object, which value() needs: on any other type it
  // throws.
  out << "submitted to " << url << ": session " << id
      << (answer.value("duplicate", false) ? ", sent before" : "") << '\n';

  // A steady clock, so that setting the system's time neither shortens nor stretches the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  for (;;) {
    const httplib::Result got = client.Get(base + "/sessions/" + id + "/verdict");
    // A failed request or another status leaves state empty, which counts as no verdict yet: one
    // lost poll does not end the wait.
    const Json v =
        got && got->status == 200 ? Json::parse(got->body, nullptr, false) : Json(nullptr);
    const std::string state = v.is_object() ? Field(v, "state") : "";
    if (state == "verified") {
      out << "verified";
      const Json games = v.value("games", Json::array());
      if (games.empty()) out << ", no game on the board";
      for (const Json& g : games) {
        out << ", " << Field(g, "score");
        if (!Field(g, "name").empty()) out << ' ' << Field(g, "name");
      }
      if (!Field(v, "reason").empty()) out << " (" << Field(v, "reason") << ')';
      out << '\n';
      if (!Field(v, "levelset").empty()) {
        out << "board: " << origin << base << "/boards/" << Field(v, "levelset") << ".html\n";
      }
      return true;
    }
    // The session was delivered, so the refusal goes to out as the server's answer, yet the result
    // is false.
    if (state == "refused") {
      out << "refused: " << Field(v, "reason") << '\n';
      return false;
    }
    // Tested after the answer is read, so even a waitSeconds of 0 asks once. Running out of time
    // still returns true, because the server has taken the session and only its verdict is open.
    if (std::chrono::steady_clock::now() >= deadline) {
      out << (state.empty() ? "no verdict yet" : state) << ": see " << origin << base
          << "/sessions/" << id << "/verdict\n";
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}
