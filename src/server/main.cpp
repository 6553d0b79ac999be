// trompelino-scores: the score server. Takes sessions over HTTP, replays each with the runner's
// --verify in a bounded child, and keeps the boards of the verified scores (`--help` lists the
// options, docs/scores.md says how to run it).
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "host/shared/command_line.h"
#include "host/shared/data_folders.h"
#include "server/database.h"
#include "server/log.h"
#include "server/pool.h"
#include "server/routes.h"
#include "server/store.h"
#include "server/verifier.h"

namespace {

namespace fs = std::filesystem;

// The settings with their defaults, which Line's option handlers overwrite in place. The limits
// are in the order of ChildLimits: 512 MiB of memory, 120 s of processor time, 300 s of real time,
// 1 MiB kept of each output, 256 MiB per file.
struct Options {
  std::string listen = "127.0.0.1";
  int port = 8421;
  std::string portFile;
  std::string db = "scores.db";
  std::vector<std::string> data, mods;
  bool noInstalled = false;
  std::string runner;
  int verifiers = 2;
  bool verifierOnly = false;
  std::string work;
  std::string copyFrom;
  server::RouteConfig route;
  server::ChildLimits limits{512ull << 20, 120, 300, 1 << 20, 256ull << 20};
  uint64_t machineMs = 6ull * 3600 * 1000;
};

// Makes a handler that takes a whole number from lowest to highest, both included. The number must
// fill the value: "12x" and an empty value are refused, and to keeps what it had. The handler
// holds a reference, so to must outlive it.
template <typename T>
std::function<bool(std::string_view, std::string&)> Whole(T& to, T lowest, T highest) {
  return [&to, lowest, highest](std::string_view value, std::string& problem) {
    T n{};
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec == std::errc{} && end == value.data() + value.size() && n >= lowest && n <= highest) {
      to = n;
      return true;
    }
    problem = "bad number " + std::string(value) + " (" + std::to_string(lowest) + " to " +
              std::to_string(highest) + ")";
    return false;
  };
}

// Only whole numbers from 1 to 1000000 are taken, though the rate is kept as a double.
std::function<bool(std::string_view, std::string&)> Rate(double& to) {
  return [&to](std::string_view value, std::string& problem) {
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec == std::errc{} && end == value.data() + value.size() && n >= 1 && n <= 1000000) {
      to = n;
      return true;
    }
    problem = "bad rate " + std::string(value);
    return false;
  };
}

// The handlers keep references to o and memoryMiB, so both must outlive the returned value. The
// defaults in the help texts are written by hand and must be changed along with those in Options
// and Run.
host::CommandLine Line(Options& o, uint64_t& memoryMiB) {
  return {
      "trompelino-scores",
      "",
      "The score server: takes sessions over HTTP, replays each one to verify it, and keeps\n"
      "the boards of the scores their replays give.",
      {
          {"--listen", "ADDR", "the address to listen on (127.0.0.1)", host::Keep(o.listen)},
          {"--port", "N", "the port to listen on (8421; 0: any free one)", Whole(o.port, 0, 65535)},
          {"--port-file", "FILE", "write the port listened on to FILE", host::Keep(o.portFile)},
          {"--db", "DB", "an SQLite file (scores.db), or postgresql://... to share one",
           host::Keep(o.db)},
          {"--data", "DIR", "a level set more: the data folder DIR (again for more)",
           [&o](std::string_view v, std::string&) {
             o.data.emplace_back(v);
             return true;
           }},
          {"--mod", "DIR", "a level set more: the mod in DIR over the game's data",
           [&o](std::string_view v, std::string&) {
             o.mods.emplace_back(v);
             return true;
           }},
          {"--no-installed", "", "not the game's own data as a level set",
           host::Set(o.noInstalled)},
          {"--runner", "FILE", "the trompelino-script that verifies (the one beside this)",
           host::Keep(o.runner)},
          {"--verifiers", "N", "sessions verified at once by this process (2; 0: none)",
           Whole(o.verifiers, 0, 256)},
          {"--verifier-only", "", "only verify, from the database's queue: no HTTP",
           host::Set(o.verifierOnly)},
          {"--work", "DIR", "the server's private folder (a new one, removed at the end)",
           host::Keep(o.work)},
          {"--copy-from", "FILE",
           "copy the sessions and boards of the SQLite file FILE into --db, then end",
           host::Keep(o.copyFrom)},
          {"--max-session", "BYTES", "the largest session taken (4194304)",
           Whole(o.route.maxSession, size_t{1024}, size_t{1} << 30)},
          {"--queue-limit", "N", "sessions waiting before submissions are refused (1000)",
           Whole(o.route.queueLimit, int64_t{1}, int64_t{1} << 40)},
          {"--submissions", "N", "sessions an address may submit a minute (10)",
           Rate(o.route.submissionsPerMinute)},
          {"--requests", "N", "requests an address may make a minute (600)",
           Rate(o.route.requestsPerMinute)},
          {"--behind-proxy", "", "a proxy on this machine: the client is in X-Forwarded-For",
           host::Set(o.route.behindProxy)},
          {"--memory", "MIB", "the memory a replay may use (512)",
           Whole(memoryMiB, uint64_t{16}, uint64_t{1} << 20)},
          {"--cpu", "S", "the processor time a replay may take (120)",
           Whole(o.limits.cpuSeconds, 1u, 86400u)},
          {"--timeout", "S", "the real time a replay may take (300)",
           Whole(o.limits.realSeconds, 1u, 86400u)},
          {"--machine-time", "MS", "the machine time a session may last (21600000: 6 hours)",
           Whole(o.machineMs, uint64_t{1000}, uint64_t{1000} * 3600 * 24 * 365)},
      },
      true,
      {}};
}

// Follows the link to the running program, so the result does not depend on the current directory
// or on how the server was called. If the link cannot be read, the bare name is returned.
fs::path Beside(const std::string& name) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path(name) : self.parent_path() / name;
}

// The private folder, made read-write again and removed at the end.
struct WorkFolder {
  fs::path path;
  // Set once the folder exists; until then the destructor touches nothing.
  bool made = false;
  ~WorkFolder() {
    if (!made) return;
    std::error_code ignored;
    // Entries can only be removed from a folder that is writable. Each folder gets its permissions
    // before the iterator steps into it, so closed ones below are reached as well. Errors are
    // ignored, as a destructor has nobody to report them to.
    for (const auto& entry : fs::recursive_directory_iterator(path, ignored)) {
      if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
    }
    fs::remove_all(path, ignored);
  }
};

// Opens the database, waiting for a PostgreSQL that is still starting.
std::unique_ptr<server::Database> OpenWaiting(const std::string& where, int connections) {
  // Up to 30 attempts a second apart, with only the first failure logged. An SQLite file that
  // fails to open is not tried again, since waiting would not mend a wrong path.
  for (int attempt = 1;; ++attempt) {
    try {
      return server::OpenDatabase(where, connections);
    } catch (const server::DatabaseError& e) {
      const bool remote = where.starts_with("postgres");
      if (!remote || attempt == 30) throw;
      if (attempt == 1) server::Log(std::string(e.what()) + "; trying again for 30 s");
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }
}

// --copy-from: one SQLite server's sessions moved into --db, which holds none yet.
int CopyFrom(const Options& o) {
  std::error_code error;
  // Opening SQLite makes a missing file, so without this test a mistyped name would copy from a
  // new, empty database.
  if (o.copyFrom.starts_with("postgres") || !fs::is_regular_file(o.copyFrom, error)) {
    std::cerr << "trompelino-scores: --copy-from takes an SQLite file: " << o.copyFrom << '\n';
    return 2;
  }
  const std::unique_ptr<server::Database> source = server::OpenDatabase(o.copyFrom, 1);
  const std::unique_ptr<server::Database> target = OpenWaiting(o.db, 1);
  server::Store from(*source), to(*target);
  // Both sides are migrated before the copy, so the source file is written to as well.
  from.Migrate();
  to.Migrate();
  const int64_t copied = to.CopyFrom(from);
  server::Log("copied " + std::to_string(copied) + " sessions from " + o.copyFrom);
  return 0;
}

int Run(int argc, char** argv) {
  Options o;
  uint64_t memoryMiB = 512;
  const host::CommandLine line = Line(o, memoryMiB);
  std::string operand;
  // Any status but kRun means the command line has already settled the outcome, and it becomes the
  // exit status.
  if (const int status = host::ReadCommandLine(line, argc, argv, operand, std::cout, std::cerr);
      status != host::kRun) {
    return status;
  }
  if (!operand.empty()) return host::RefuseCommandLine(line, "no operand is taken", std::cerr);
  if (o.verifierOnly && o.verifiers == 0) {
    return host::RefuseCommandLine(line, "--verifier-only with no verifiers", std::cerr);
  }
#if defined(__SANITIZE_ADDRESS__)
  // A runner built with AddressSanitizer reserves terabytes of address space for its shadow.
  o.limits.memoryBytes = 0;
#else
  // From MiB to bytes: 512 << 20 is 536870912. The option's upper bound of 1 << 20 MiB gives 1 <<
  // 40, far from overflowing.
  o.limits.memoryBytes = memoryMiB << 20;
#endif

  // Copying ends here, before signals are blocked and without needing a level set, so an interrupt
  // still stops it in the usual way.
  if (!o.copyFrom.empty()) return CopyFrom(o);

  // Signals go to the thread that waits for them, not to whichever thread runs.
  sigset_t stop;
  // Blocked before any thread is started, because new threads inherit the mask; sigwait also needs
  // the signals blocked. RunChild clears the mask again in its children.
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  // Otherwise writing to a connection the client has closed could end the whole server.
  signal(SIGPIPE, SIG_IGN);

  std::vector<server::DataSource> sources;
  std::string problem;
  // Mods lie over the installed data, so its folder is looked for even with --no-installed when a
  // mod is given.
  if (!o.noInstalled || !o.mods.empty()) {
    host::DataFolders found;
    if (!host::FoundFolders(found, problem)) {
      std::cerr << "trompelino-scores: " << problem << '\n';
      return 2;
    }
    // The game's own data: the installed folder, below the player's.
    const fs::path installed = found.folders.back();
    if (!o.noInstalled) sources.push_back({installed, {}, "trompelino"});
    for (const std::string& mod : o.mods) sources.push_back({installed, mod, {}});
  }
  for (const std::string& dir : o.data) sources.push_back({dir, {}, {}});
  // Reached with --no-installed and neither --data nor --mod.
  if (sources.empty()) return host::RefuseCommandLine(line, "no level set to verify", std::cerr);

  // Declared before the verifier and the pool, so it is destroyed after them: the worker threads
  // have ended by the time the folder is removed.
  WorkFolder work;
  if (o.work.empty()) {
    // An empty TMPDIR counts as unset.
    const char* tmp = getenv("TMPDIR");
    std::string name =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/trompelino-scores-XXXXXX";
    // mkdtemp replaces the X's in name itself, which then holds the real path. The new folder is
    // open to this user only.
    if (mkdtemp(name.data()) == nullptr) {
      std::cerr << "trompelino-scores: cannot make " << name << '\n';
      return 1;
    }
    work.path = name;
  } else {
    // A new folder inside the one given, so servers can share --work and each removes only its
    // own.
    std::string name = o.work + "/server-XXXXXX";
    std::error_code error;
    // The error is not looked at here: if the folder could not be made, mkdtemp fails just below
    // and that is reported.
    fs::create_directories(o.work, error);
    if (mkdtemp(name.data()) == nullptr) {
      std::cerr << "trompelino-scores: cannot make a folder in " << o.work << '\n';
      return 1;
    }
    work.path = name;
  }
  work.made = true;

  server::VerifierConfig config;
  config.runner = o.runner.empty() ? Beside("trompelino-script").string() : o.runner;
  config.sets = server::CopyDataSets(sources, work.path);
  config.work = work.path;
  config.limits = o.limits;
  config.machineMs = o.machineMs;
  for (const server::DataSet& set : config.sets) server::Log("level set \"" + set.label + "\"");

  // At most one connection for each verifier and processor and 8 more: 2 verifiers on 8 processors
  // give 18. The 8 also leave room when the processor count is unknown and comes as 0. SQLite
  // ignores the number.
  const std::unique_ptr<server::Database> db =
      OpenWaiting(o.db, o.verifiers + static_cast<int>(std::thread::hardware_concurrency()) + 8);
  server::Store store(*db);
  store.Migrate();
  server::Verifier verifier(config);
  char host[256] = {};
  // One byte less than the zeroed buffer, so the name stays terminated even if it is cut short.
  gethostname(host, sizeof host - 1);
  // Stays null with --verifiers 0. Declared after the store and the verifier, which its threads
  // use, so it is destroyed and its threads joined before they go.
  std::unique_ptr<server::Pool> pool;
  if (o.verifiers > 0) {
    // Host and process id tell apart the servers that share a database. The stale time is twice a
    // replay's real time and a minute more, 660000 ms by default, so that a claim still being
    // worked on is not taken for an abandoned one.
    pool = std::make_unique<server::Pool>(
        store, verifier,
        server::PoolConfig{o.verifiers, std::string(host) + ":" + std::to_string(getpid()),
                           db->Postgres() ? 500 : 1000,
                           1000 * static_cast<int64_t>(o.limits.realSeconds) * 2 + 60000, 3});
  }

  // The pool's threads already run, so this thread only waits for the signal. Returning destroys
  // the pool, which lets replays in progress finish.
  if (o.verifierOnly) {
    server::Log("verifying from " + std::string(db->Postgres() ? "PostgreSQL" : o.db));
    int signal = 0;
    sigwait(&stop, &signal);
    server::Log("stopping");
    return 0;
  }

  httplib::Server http;
  server::Route(http, store, pool.get(), o.route);
  // Binding is apart from listening, so that the port is known and can be announced before
  // requests are served. Both ways give a negative number on failure.
  const int port = o.port == 0 ? http.bind_to_any_port(o.listen)
                               : (http.bind_to_port(o.listen, o.port) ? o.port : -1);
  if (port < 0) {
    std::cerr << "trompelino-scores: cannot listen on " << o.listen << " port " << o.port << '\n';
    return 1;
  }
  if (!o.portFile.empty()) {
    // Written beside and then renamed, so that whoever waits for the file never finds it without
    // its number.
    const std::string partial = o.portFile + ".partial";
    std::ofstream(partial) << port << '\n';
    fs::rename(partial, o.portFile);
  }
  server::Log("listening on http://" + o.listen + ":" + std::to_string(port) + "/");
  // sigwait needs a thread of its own, since listen_after_bind holds this one until stop is
  // called.
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stop, &signal);
    server::Log("stopping");
    http.stop();
  });
  http.listen_after_bind();
  // Ended by the signal, or by a failure: the waiting thread is let go either way.
  pthread_kill(stopper.native_handle(), SIGTERM);
  // SIGTERM is blocked in that thread, so sigwait receives it instead of the process ending. The
  // join is needed because destroying a joinable std::thread terminates the program.
  stopper.join();
  return 0;
}

}  // namespace

// Catching here makes sure the stack is unwound, so the private folder is removed after an
// exception too.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "trompelino-scores: " << e.what() << '\n';
  }
  return 1;
}
