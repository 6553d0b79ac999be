/*
 * Registers the HTTP handlers on the server and turns what the store returns into JSON or HTML. A
 * request first passes the pre-routing handler, which charges the general rate limit and bounds
 * the header count; a submission then pays into a second bucket of its own. The handlers hold the
 * store by reference and the pool by pointer, so both must outlive them, while the limiters are
 * shared pointers that the handlers keep alive. Refusals, library errors and exceptions all leave
 * through Refuse, as a JSON object with an error field.
 */
#include "server/routes.h"

#include <gcrypt.h>
#include <httplib.h>

#include <charconv>
#include <memory>
#include <nlohmann/json.hpp>

#include "server/board_page.h"
#include "server/log.h"
#include "server/pool.h"
#include "server/rate_limit.h"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kJson = "application/json";
// Bounds the list of boards, the HTML board and the limit parameter; the refusal text in the board
// route spells the number out and must change with it.
constexpr int kBoardLimit = 100;
// A browser sends a dozen or two; the library adds a few of its own.
constexpr size_t kHeaderLimit = 100;

// Gives 64 lowercase hex digits, the high half of each byte first: byte 0xA5 becomes "a5". Submit
// recognises a repeated session by this text.
std::string Sha256(const std::string& bytes) {
  // libgcrypt wants its version checked before other calls. The static runs the check once, even
  // when requests arrive together; after a failure each call throws.
  static const bool ready = gcry_check_version(nullptr) != nullptr;
  if (!ready) throw std::runtime_error("SHA-256 failed");
  unsigned char digest[32];
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest, bytes.data(), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : digest) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  return hex;
}

void Answer(httplib::Response& res, int status, const Json& body) {
  // Stored text that is not valid UTF-8 gets replacement characters in the dump, which would
  // otherwise throw.
  res.status = status;
  res.set_content(body.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", kJson);
}

void Refuse(httplib::Response& res, int status, const std::string& why) {
  Answer(res, status, {{"error", why}});
}

// The client: the peer, or behind a proxy on this machine the address it forwarded last.
std::string Address(const httplib::Request& req, bool behindProxy) {
  const std::string& peer = req.remote_addr;
  // The header counts only from a peer on this machine; any other client could write what it liked
  // there and so choose its own bucket.
  if (behindProxy && (peer == "127.0.0.1" || peer == "::1") && req.has_header("X-Forwarded-For")) {
    std::string forwarded = req.get_header_value("X-Forwarded-For");
    // Of "a, b" the part after the last comma is " b", trimmed below to "b". A blank result, or
    // one over 64 characters, falls back to the peer.
    const size_t comma = forwarded.rfind(',');
    if (comma != std::string::npos) forwarded.erase(0, comma + 1);
    const size_t start = forwarded.find_first_not_of(' ');
    const size_t end = forwarded.find_last_not_of(' ');
    if (start != std::string::npos && end - start < 64)
      return forwarded.substr(start, end - start + 1);
  }
  return peer;
}

// The whole text has to be a positive number: "12" passes, "0" and "12x" do not. The routes let
// through at most 18 digits, which fit an int64_t.
bool Id(const std::string& text, int64_t& id) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  return ec == std::errc{} && end == text.data() + text.size() && id > 0;
}

// The session file as it was sent: the body itself, or the field "session" of a form.
std::string SentSession(const httplib::Request& req) {
  if (req.is_multipart_form_data()) {
    // A form without the field gives empty text, which the submission handler refuses.
    return req.has_file("session") ? req.get_file_value("session").content : "";
  }
  return req.body;
}

Json ScoreJson(const Score& s) {
  return {{"game", s.game},
          {"score", s.score},
          {"name", s.name},
          {"levels", s.levels},
          {"frames", s.frames}};
}

}  // namespace

void Route(httplib::Server& http, Store& store, Pool* pool, const RouteConfig& config) {
  // The second argument is the burst. At 10 submissions a minute, ten may come at once and then
  // one every six seconds.
  auto requests = std::make_shared<RateLimit>(config.requestsPerMinute, config.requestsPerMinute);
  auto submissions =
      std::make_shared<RateLimit>(config.submissionsPerMinute, config.submissionsPerMinute);
  const bool proxy = config.behindProxy;

  // The extra 4096 bytes leave room for a form's wrapping; the submission handler holds the
  // session itself to maxSession.
  http.set_payload_max_length(config.maxSession + 4096);
  http.set_read_timeout(10);
  http.set_write_timeout(10);
  http.set_keep_alive_timeout(5);
  // The page that submits may be served from anywhere: nothing here depends on cookies.
  http.set_default_headers(
      {{"Access-Control-Allow-Origin", "*"}, {"X-Content-Type-Options", "nosniff"}});

  // Runs before a route is matched, so preflights and unknown paths cost a token too. Handled ends
  // the request here; Unhandled lets routing go on.
  http.set_pre_routing_handler([=](const httplib::Request& req, httplib::Response& res) {
    if (!requests->Take(Address(req, proxy))) {
      res.set_header("Retry-After", "60");
      Refuse(res, 429, "too many requests from " + Address(req, proxy) + "; try again in a minute");
      return httplib::Server::HandlerResponse::Handled;
    }
    // The HTTP library bounds each header's length, not their number.
    if (req.headers.size() > kHeaderLimit) {
      Refuse(res, 431, "at most " + std::to_string(kHeaderLimit) + " header fields");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // The library calls this for its own errors and for those the handlers answered. A body
    // already there came from Refuse and stays.
    if (!res.body.empty()) return;
    const char* why = res.status == 404   ? "no such thing here"
                      : res.status == 413 ? "too large"
                      : res.status == 400 ? "a malformed request"
                                          : "refused";
    Refuse(res, res.status, why);
  });
  http.set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
          std::rethrow_exception(ep);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        // The cause goes to the log only; the client gets a general message.
        Log(req.method + " " + req.path + ": " + what);
        Refuse(res, 500, "the server failed; try again later");
      });

  // Answers the preflight a browser sends before some cross-origin requests. The allowed origin
  // comes from the default headers, and 86400 seconds let the browser keep the answer for a day.
  http.Options(".*", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.set_header("Access-Control-Max-Age", "86400");
    res.status = 204;
  });

  // The capture copies config, so the caller's may go once Route returns.
  http.Post("/sessions", [=, &store](const httplib::Request& req, httplib::Response& res) {
    const std::string address = Address(req, proxy);
    // Charged before the session is looked at, so malformed, oversized and repeated ones count as
    // well.
    if (!submissions->Take(address)) {
      res.set_header("Retry-After", "60");
      return Refuse(res, 429, "too many sessions from " + address + "; try again in a minute");
    }
    const std::string session = SentSession(req);
    if (session.empty()) return Refuse(res, 400, "no session: send the session file as the body");
    if (session.size() > config.maxSession) {
      return Refuse(res, 413,
                    "a session of at most " + std::to_string(config.maxSession) + " bytes");
    }
    // Nothing is kept that is not even the start of a session.
    if (!session.starts_with("trompelino-session ") || session.find('\0') != std::string::npos) {
      Log("refused " + std::to_string(session.size()) + " bytes from " + address +
          ": not a session file");
      return Refuse(res, 400, "not a session file");
    }
    Submission s;
    try {
      s = store.Submit(Sha256(session), session, address, NowMs(), config.queueLimit);
    } catch (const QueueFull&) {
      res.set_header("Retry-After", "60");
      return Refuse(res, 503, "the queue is full; try again in a minute");
    }
    const std::string id = std::to_string(s.id);
    Log("session " + id + " from " + address + ": " +
        (s.duplicate ? "the same as before, counted once"
                     : "received " + std::to_string(session.size()) + " bytes, queued"));
    // Woken only after Submit has returned, so that the verifier can find the session. A duplicate
    // queues nothing new.
    if (!s.duplicate && pool != nullptr) pool->Wake();
    res.set_header("Location", "/sessions/" + id);
    // 202 says the verdict is still to come; a duplicate gets 200 and the state its first
    // submission has reached by now.
    Answer(res, s.duplicate ? 200 : 202,
           {{"id", s.id},
            {"state", StateName(s.state)},
            {"duplicate", s.duplicate},
            {"session", "/sessions/" + id},
            {"verdict", "/sessions/" + id + "/verdict"}});
  });

  http.Get(R"(/sessions/(\d{1,18}))",
           [&store](const httplib::Request& req, httplib::Response& res) {
             int64_t id = 0;
             std::optional<std::string> bytes;
             // An id that Id rejects, such as 0, leaves bytes empty and is answered like an
             // unknown session.
             if (Id(req.matches[1], id)) bytes = store.SessionBytes(id);
             if (!bytes) return Refuse(res, 404, "no such session");
             res.set_header("Content-Disposition",
                            "attachment; filename=\"trompelino-" + std::to_string(id) + ".rec\"");
             res.set_content(*bytes, "application/octet-stream");
           });

  http.Get(R"(/sessions/(\d{1,18})/verdict)",
           [&store](const httplib::Request& req, httplib::Response& res) {
             int64_t id = 0;
             std::optional<SessionStatus> s;
             if (Id(req.matches[1], id)) s = store.Status(id);
             if (!s) return Refuse(res, 404, "no such session");
             Json games = Json::array();
             for (const Score& score : s->scores) games.push_back(ScoreJson(score));
             Json body = {{"id", s->id},
                          {"state", StateName(s->state)},
                          {"bytes", s->size},
                          {"received_ms", s->receivedMs}};
             if (!s->reason.empty()) body["reason"] = s->reason;
             // A refused session may have a levelset too, but only a verified one is given a link
             // to the board.
             if (!s->levelset.empty()) {
               body["levelset"] = s->levelset;
               body["label"] = s->label;
               if (s->state == State::Verified) body["board"] = "/boards/" + s->levelset;
             }
             body["games"] = std::move(games);
             // The verdict is stored as text; parsing it nests it in the answer as JSON rather
             // than as one escaped string.
             if (!s->verdict.empty()) body["verdict"] = Json::parse(s->verdict, nullptr, false);
             body["events"] = s->events;
             Answer(res, 200, body);
           });

  http.Get("/boards", [&store](const httplib::Request&, httplib::Response& res) {
    Json boards = Json::array();
    for (const BoardSummary& b : store.Boards(kBoardLimit)) {
      boards.push_back({{"levelset", b.levelset},
                        {"label", b.label},
                        {"games", b.games},
                        {"best", b.best},
                        {"board", "/boards/" + b.levelset}});
    }
    Answer(res, 200, {{"boards", std::move(boards)}});
  });

  http.Get(R"(/boards/([0-9a-f]{64}))", [&store](const httplib::Request& req,
                                                 httplib::Response& res) {
    int limit = 20;
    if (req.has_param("limit")) {
      const std::string text = req.get_param_value("limit");
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
      // Trailing characters and overflow are refused along with the range: "20" passes, while
      // "20x", "0" and "101" do not.
      if (ec != std::errc{} || end != text.data() + text.size() || limit < 1 ||
          limit > kBoardLimit) {
        return Refuse(res, 400, "limit is a number from 1 to 100");
      }
    }
    // An unknown levelset is no error: it gets 200 with an empty label and no scores.
    const std::string levelset = req.matches[1];
    Json scores = Json::array();
    int rank = 0;
    for (const BoardEntry& e : store.Board(levelset, limit)) {
      Json entry = ScoreJson(e.score);
      // The rank is the place in the store's order, so two equal scores still get different ranks.
      entry["rank"] = ++rank;
      entry["session"] = e.session;
      entry["url"] = "/sessions/" + std::to_string(e.session);
      entry["verified_ms"] = e.verifiedMs;
      scores.push_back(std::move(entry));
    }
    Answer(
        res, 200,
        {{"levelset", levelset}, {"label", store.Label(levelset)}, {"scores", std::move(scores)}});
  });

  // The library matches a pattern against the whole path, so the JSON route above does not take
  // paths ending in .html.
  http.Get(R"(/boards/([0-9a-f]{64})\.html)", [&store](const httplib::Request& req,
                                                       httplib::Response& res) {
    const std::string levelset = req.matches[1];
    res.set_content(BoardPage(levelset, store.Label(levelset), store.Board(levelset, kBoardLimit)),
                    "text/html; charset=utf-8");
  });

  http.Get("/", [&store](const httplib::Request&, httplib::Response& res) {
    res.set_content(IndexPage(store.Boards(kBoardLimit)), "text/html; charset=utf-8");
  });
}

}  // namespace server
