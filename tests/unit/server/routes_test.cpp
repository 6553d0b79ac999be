// The server's answers to requests, in this process on a free port of 127.0.0.1, over a store on
// SQLite: what a submission must be, the bounds on sizes and numbers, the rate limits, and the
// client's address behind a proxy.
#include "server/routes.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "temp_folder.h"

namespace server {
namespace {

using Json = nlohmann::json;

// Its first line is enough for the routes to take it as a session. Nothing in these tests claims
// it from the queue, so its state stays queued.
const std::string kSession = "trompelino-session 2\nsomething\n";

// Runs a real server on a thread of its own and talks to it through httplib's client. The folder
// is declared first and so is removed last, after the database inside it has closed.
class RoutesTest : public ::testing::Test {
 protected:
  // A server with config, on the same database as any before it.
  void Start(RouteConfig config) {
    // The old server has to stop before its store goes, since its handlers use the store; the
    // store goes before the database it refers to.
    Stop();
    store_.reset();
    db_ = OpenDatabase((folder_.Path() / "scores.db").string(), 1);
    store_ = std::make_unique<Store>(*db_);
    store_->Migrate();
    http_ = std::make_unique<httplib::Server>();
    Route(*http_, *store_, nullptr, config);
    // The system picks the port, so tests running side by side do not collide. A failed bind gives
    // a negative number, which the assertion catches.
    port_ = http_->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    // Bound already: what comes before it listens waits for it.
    thread_ = std::thread([this] { http_->listen_after_bind(); });
  }
  void Stop() {
    // Stopping makes the listening call return, which lets the join end. On the first Start there
    // is neither server nor thread, hence both tests; a thread still joinable when destroyed would
    // end the whole test program.
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
  }
  void TearDown() override { Stop(); }
  httplib::Client Client() { return httplib::Client("127.0.0.1", port_); }
  // The rates are too high for a test to reach, so each test lowers just the bound it is about.
  // The size limit is small to keep the oversized bodies short.
  static RouteConfig Generous() {
    RouteConfig config;
    config.maxSession = 2048;
    config.submissionsPerMinute = 1000;
    config.requestsPerMinute = 100000;
    return config;
  }

  TempFolder folder_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;
};

// Parsing is told not to throw: a body that is not JSON gives a value that is no object, and the
// body itself then shows up in the failed comparison. The result must hold a response, so callers
// check that first where it may not.
std::string Error(const httplib::Result& res) {
  const Json v = Json::parse(res->body, nullptr, false);
  return v.is_object() ? v.value("error", "") : "not JSON: " + res->body;
}

TEST_F(RoutesTest, ASubmissionIsQueuedOnceAndAnsweredWithItsPlaces) {
  Start(Generous());
  httplib::Client client = Client();
  const httplib::Result first = client.Post("/sessions", kSession, "application/octet-stream");
  ASSERT_TRUE(first);
  // 202 says the session was taken and still waits for its verdict; a repeat gets 200.
  EXPECT_EQ(first->status, 202);
  const Json body = Json::parse(first->body);
  const std::string id = std::to_string(body["id"].get<int64_t>());
  EXPECT_EQ(body["state"], "queued");
  EXPECT_EQ(body["duplicate"], false);
  EXPECT_EQ(first->get_header_value("Location"), "/sessions/" + id);
  EXPECT_EQ(first->get_header_value("Access-Control-Allow-Origin"), "*");

  // The same bytes as a form's file: the same session.
  const httplib::MultipartFormDataItems form = {{"session", kSession, "game.rec", "text/plain"}};
  // The form wraps the session in boundaries and headers of its own. Getting the same id shows
  // that the file's content alone is compared.
  const httplib::Result again = client.Post("/sessions", form);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(std::to_string(Json::parse(again->body)["id"].get<int64_t>()), id);

  const httplib::Result bytes = client.Get("/sessions/" + id);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->body, kSession);
  EXPECT_EQ(bytes->get_header_value("Content-Disposition"),
            "attachment; filename=\"trompelino-" + id + ".rec\"");
  const httplib::Result verdict = client.Get("/sessions/" + id + "/verdict");
  ASSERT_TRUE(verdict);
  EXPECT_EQ(Json::parse(verdict->body)["state"], "queued");
}

TEST_F(RoutesTest, MalformedRequestsAreRefusedWithAReasonAndStoreNothing) {
  Start(Generous());
  httplib::Client client = Client();
  const std::string board = "/boards/" + std::string(64, 'a');
  // Two bounds on size give two messages: 31 + 2048 = 2079 bytes get the one that names the limit,
  // 20000 bytes a plain "too large". An id of 19 digits is refused like a word, as no path of the
  // server, while 77 is a proper id that finds no session.
  struct Case {
    const char* what;
    std::string method, path, body;
    int status;
    std::string error;
  } cases[] = {
      {"no body", "POST", "/sessions", "", 400, "no session: send the session file as the body"},
      {"not a session", "POST", "/sessions", "hello", 400, "not a session file"},
      {"a NUL in it", "POST", "/sessions", kSession + std::string(1, '\0'), 400,
       "not a session file"},
      {"over the size", "POST", "/sessions", kSession + std::string(2048, 'x'), 413,
       "a session of at most 2048 bytes"},
      {"far over the size", "POST", "/sessions", std::string(20000, 'x'), 413, "too large"},
      {"id 0", "GET", "/sessions/0", "", 404, "no such session"},
      {"no such id", "GET", "/sessions/77", "", 404, "no such session"},
      {"an id too long", "GET", "/sessions/1234567890123456789", "", 404, "no such thing here"},
      {"a word for an id", "GET", "/sessions/abc/verdict", "", 404, "no such thing here"},
      {"a short level set", "GET", "/boards/abc", "", 404, "no such thing here"},
      {"limit 0", "GET", board + "?limit=0", "", 400, "limit is a number from 1 to 100"},
      {"limit 101", "GET", board + "?limit=101", "", 400, "limit is a number from 1 to 100"},
      {"limit a word", "GET", board + "?limit=5x", "", 400, "limit is a number from 1 to 100"},
      {"limit negative", "GET", board + "?limit=-1", "", 400, "limit is a number from 1 to 100"},
      {"a method it has not", "DELETE", "/sessions/1", "", 404, "no such thing here"},
      {"too many headers", "POST", "/sessions", kSession, 431, "at most 100 header fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The request is put together by hand so that one loop can send any method, DELETE included.
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    req.body = c.body;
    if (!c.body.empty()) req.set_header("Content-Type", "application/octet-stream");
    // The header case is known by the status it expects; 200 extra fields are well over the 100
    // allowed.
    if (c.status == 431) {
      for (int i = 0; i < 200; ++i) req.set_header("X-" + std::to_string(i), "y");
    }
    const httplib::Result res = client.send(req);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(Error(res), c.error);
  }
  // 100 is the highest limit allowed, and a board without games still answers 200.
  const httplib::Result ok = client.Get(board + "?limit=100");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  // The first session stored would have had id 1.
  EXPECT_FALSE(store_->Status(1)) << "nothing was stored";
}

TEST_F(RoutesTest, AnAddressOverItsRatesIsToldToWait) {
  RouteConfig config = Generous();
  // A submission counts against both rates. Three posts, the refused one included, and one GET use
  // up the 4 requests, so the second GET is turned away.
  config.submissionsPerMinute = 2;
  config.requestsPerMinute = 4;
  Start(config);
  httplib::Client client = Client();
  std::vector<int> statuses;
  for (int i = 0; i < 3; ++i) {
    // The number at the end makes each body a new session; equal bytes would be answered 200 as
    // duplicates.
    statuses.push_back(
        client.Post("/sessions", kSession + std::to_string(i), "text/plain")->status);
  }
  EXPECT_EQ(statuses, (std::vector<int>{202, 202, 429}));
  const httplib::Result more = client.Get("/boards");
  EXPECT_EQ(more->status, 200);
  const httplib::Result over = client.Get("/boards");
  EXPECT_EQ(over->status, 429);
  EXPECT_EQ(over->get_header_value("Retry-After"), "60");
  EXPECT_EQ(Error(over), "too many requests from 127.0.0.1; try again in a minute");
}

TEST_F(RoutesTest, AFullQueueSaysSoAndKeepsWhatItHas) {
  RouteConfig config = Generous();
  // No verifier runs here, so the first session keeps the single place for the whole test.
  config.queueLimit = 1;
  Start(config);
  httplib::Client client = Client();
  EXPECT_EQ(client.Post("/sessions", kSession, "text/plain")->status, 202);
  const httplib::Result full = client.Post("/sessions", kSession + "more", "text/plain");
  EXPECT_EQ(full->status, 503);
  EXPECT_EQ(Error(full), "the queue is full; try again in a minute");
  // Bytes already stored need no new place, so a full queue does not refuse them.
  EXPECT_EQ(client.Post("/sessions", kSession, "text/plain")->status, 200) << "a duplicate";
}

// Behind a proxy on this machine each forwarded client has its own rates; otherwise a header
// the client wrote itself changes nothing.
TEST_F(RoutesTest, ForwardedAddressesAreBelievedOnlyBehindAProxy) {
  for (const bool proxy : {false, true}) {
    SCOPED_TRACE(proxy ? "behind a proxy" : "not behind a proxy");
    RouteConfig config = Generous();
    // With one submission a minute, the second from the same address is already refused, so the
    // statuses show which address was counted.
    config.submissionsPerMinute = 1;
    config.behindProxy = proxy;
    Start(config);
    httplib::Client client = Client();
    std::vector<int> statuses;
    for (const char* forwarded : {"10.0.0.1", "10.0.0.9, 10.0.0.2", "10.0.0.2"}) {
      const httplib::Headers headers = {{"X-Forwarded-For", forwarded}};
      statuses.push_back(
          client
              .Post("/sessions", headers, kSession + forwarded + (proxy ? "p" : ""), "text/plain")
              ->status);
    }
    EXPECT_EQ(statuses,
              proxy ? (std::vector<int>{202, 202, 429}) : (std::vector<int>{202, 429, 429}));
  }
}

}  // namespace
}  // namespace server
