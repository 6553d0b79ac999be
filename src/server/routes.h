// What the score server answers over HTTP: sessions submitted and fetched, their verdicts, the
// boards as JSON and as a page. docs/scores.md lists the endpoints.
#pragma once

#include <cstddef>
#include <cstdint>

#include "server/store.h"

namespace httplib {
class Server;
}

namespace server {

class Pool;

struct RouteConfig {
  size_t maxSession = 4 << 20;
  int64_t queueLimit = 1000;
  double submissionsPerMinute = 10;  // a minute's worth may come at once
  double requestsPerMinute = 600;
  // Behind a proxy on this machine: the address is the last of X-Forwarded-For.
  bool behindProxy = false;
};

// Called by main before it listens. pool, when not null, is woken at each submission.
void Route(httplib::Server& http, Store& store, Pool* pool, const RouteConfig& config);

}  // namespace server
