// slots-server: the leaderboard server, and the web build's files, in one process.
//   slots-server [--host 127.0.0.1] [--port 8080] [--store sqlite:FILE | redis://HOST:PORT[/DB]]
//                [--db FILE] [--web-root DIR]
//                [--threads N] [--max-connections N] [--max-per-address N] [--trust-proxy ADDR]
//                [--max-players N] [--device-posts N] [--address-posts N]
//                [--verifier PATH] [--verifiers N] [--verifier-deadline MS]
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app.h"
#include "http_server.h"
#include "redis_store.h"
#include "sqlite_store.h"

namespace {

// Goes to stdout for --help, and to stderr after a missing value or an unknown option. The
// defaults and the burst factors of 5 and 10 are plain text here, so a change to them in code
// needs the same change here.
const char* kUsage =
    "usage: slots-server [--host ADDRESS] [--port N] [--store STORE] [--db FILE] [--web-root DIR]\n"
    "                    [--threads N] [--max-connections N] [--max-per-address N]\n"
    "                    [--trust-proxy ADDRESS]\n"
    "                    [--max-players N] [--device-posts N] [--address-posts N]\n"
    "                    [--verifier PATH] [--verifiers N] [--verifier-deadline MS]\n"
    "  --host      address to listen on (default 127.0.0.1)\n"
    "  --port      port, 0 for any free one (default 8080)\n"
    "  --store     where the scores are kept: sqlite:FILE (the default, see --db), or\n"
    "              redis://HOST:PORT[/DB] (one board for several instances)\n"
    "  --db        the SQLite score file, as --store sqlite:FILE; its folder is created\n"
    "              (default $XDG_DATA_HOME/slots-server/scores.sqlite3, or under ~/.local/share)\n"
    "  --web-root  folder of the web build, served at / (default: none)\n"
    "  --threads   I/O threads (default 1 per core, 2 to 16)\n"
    "  --max-connections  open connections in all; more are answered 503 (default 10000)\n"
    "  --max-per-address  open connections per client address (an IPv6 client by its /64),\n"
    "                     0 for no cap (default 64)\n"
    "  --trust-proxy  the address of the proxy in front (nginx): its connections are not\n"
    "                 capped per address, and a request's client is the address it added\n"
    "                 last to X-Forwarded-For; that header from any other peer is ignored\n"
    "  --max-players      rows the board keeps; past it the lowest (the oldest of equal\n"
    "                     scores first) go (default 1000000)\n"
    "  --device-posts     score posts a second per device, in bursts of 5 times that; more\n"
    "                     are answered 429 (default 2, 0 for no limit)\n"
    "  --address-posts    score posts a second per client address, in bursts of 10 times\n"
    "                     that (default 10, 0 for no limit)\n"
    "  --verifier   the slots-verify program: a score posted with a device's token is\n"
    "               replayed by it, and ranked once the replay ends at the posted score\n"
    "               (default: none, nothing is verified)\n"
    "  --verifiers  verifier processes replaying at once (default 1)\n"
    "  --verifier-deadline  ms a replay may take; past it the verifier is restarted and\n"
    "                       the score is not verified (default 10000)\n";

// The user's data folder, so that scores outlive a fresh build folder.
std::string defaultDb() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A variable set to "" counts as unset. XDG_DATA_HOME=/data gives
  // /data/slots-server/scores.sqlite3; with neither variable, the path is relative to the working
  // directory.
  std::filesystem::path base = xdg && *xdg     ? std::filesystem::path(xdg)
                               : home && *home ? std::filesystem::path(home) / ".local" / "share"
                                               : std::filesystem::path("data");
  return (base / "slots-server" / "scores.sqlite3").string();
}

bool number(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  // strtol reports overflow through errno and does not clear it on success, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  long v = std::strtol(text, &end, 10);
  // The whole text must be the number: "8080x" leaves `end` at the x, and "" leaves it at the
  // start. `out` is written only on success, so a refused value changes nothing.
  if (errno || end == text || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

// NOLINTNEXTLINE(readability-function-size): one flat pass over the options, each a few lines.
int main(int argc, char** argv) {
  // Exit status is 2 for a bad command line, 1 for an exception while opening the store or
  // serving, and 0 after --help or a normal end of run(). Options are applied in order, so a
  // repeated one takes its last value.
  slots_server::ServerOptions options;
  std::string db = defaultDb();
  std::string redisUrl;  // set: the scores are on Redis
  std::size_t maxPlayers = slots_server::kDefaultMaxRows;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Splits at the first '=', so --db=a=b gives the value "a=b". Without '=', the next argument
    // is consumed as the value, whatever it looks like.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      // The value is copied before `arg` is cut down to the option's name.
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      std::fprintf(stderr, "slots-server: %s needs a value\n%s", arg.c_str(), kUsage);
      return 2;
    }
    // Shared by the numeric options; each branch reads it only after number() has accepted the
    // value.
    long n = 0;
    if (arg == "--host") {
      options.host = value;
    } else if (arg == "--port") {
      if (!number(value.c_str(), 0, 65535, n)) {
        std::fprintf(stderr, "slots-server: --port needs a number from 0 to 65535\n");
        return 2;
      }
      options.port = static_cast<int>(n);
    } else if (arg == "--db") {
      db = value;
      // The last of --db and --store wins: without this, an earlier Redis URL would still be
      // chosen over the file named here.
      redisUrl.clear();
    } else if (arg == "--store") {
      // "sqlite:" is 7 characters, so the size test keeps a bare prefix from being taken as a file
      // name.
      if (value.rfind("sqlite:", 0) == 0 && value.size() > 7) {
        db = value.substr(7);
        redisUrl.clear();
      } else if (slots_server::parseRedisUrl(value)) {
        // Kept as text, because it is also printed at startup. Only a URL that parsed gets here,
        // which the dereference at store creation depends on.
        redisUrl = value;
      } else {
        std::fprintf(stderr, "slots-server: --store needs sqlite:FILE or redis://HOST:PORT[/DB]\n");
        return 2;
      }
    } else if (arg == "--web-root") {
      options.webRoot = value;
    } else if (arg == "--threads") {
      if (!number(value.c_str(), 1, 1024, n)) {
        std::fprintf(stderr, "slots-server: --threads needs a number from 1 to 1024\n");
        return 2;
      }
      options.threads = static_cast<std::size_t>(n);
    } else if (arg == "--max-connections" || arg == "--max-per-address") {
      // The total cap must admit at least one connection, while 0 per address means no cap.
      if (!number(value.c_str(), arg == "--max-connections" ? 1 : 0, 1000000, n)) {
        std::fprintf(stderr, "slots-server: %s needs a number from %d to 1000000\n", arg.c_str(),
                     arg == "--max-connections" ? 1 : 0);
        return 2;
      }
      (arg == "--max-connections" ? options.http.maxConnections
                                  : options.http.maxConnectionsPerAddress) =
          static_cast<std::size_t>(n);
    } else if (arg == "--max-players") {
      if (!number(value.c_str(), 1, 1000000000, n)) {
        std::fprintf(stderr, "slots-server: --max-players needs a number from 1 to 1000000000\n");
        return 2;
      }
      maxPlayers = static_cast<std::size_t>(n);
    } else if (arg == "--device-posts" || arg == "--address-posts") {
      if (!number(value.c_str(), 0, 1000000, n)) {
        std::fprintf(stderr, "slots-server: %s needs a number from 0 to 1000000\n", arg.c_str());
        return 2;
      }
      bool device = arg == "--device-posts";
      // Rate and burst are set together, so the burst follows the rate: 3 gives {3, 15} per device
      // and {3, 30} per address. A rate of 0 turns the limit off.
      auto rate = static_cast<double>(n);
      (device ? options.posting.perDevice : options.posting.perAddress) = {
          rate, rate * (device ? 5 : 10)};
    } else if (arg == "--verifier") {
      // An empty program means that nothing is verified, so an empty value is refused instead of
      // switching verification off unnoticed.
      if (value.empty()) {
        std::fprintf(stderr, "slots-server: --verifier needs the path of slots-verify\n");
        return 2;
      }
      options.verifier.program = value;
    } else if (arg == "--verifiers") {
      if (!number(value.c_str(), 1, 256, n)) {
        std::fprintf(stderr, "slots-server: --verifiers needs a number from 1 to 256\n");
        return 2;
      }
      options.verifier.processes = static_cast<std::size_t>(n);
    } else if (arg == "--verifier-deadline") {
      // From a tenth of a second to an hour, in milliseconds.
      if (!number(value.c_str(), 100, 3600000, n)) {
        std::fprintf(
            stderr, "slots-server: --verifier-deadline needs a number of ms from 100 to 3600000\n");
        return 2;
      }
      options.verifier.deadline = std::chrono::milliseconds(n);
    } else if (arg == "--trust-proxy") {
      if (!slots_server::isAddress(value)) {
        std::fprintf(stderr, "slots-server: --trust-proxy needs an IPv4 or IPv6 address\n");
        return 2;
      }
      options.http.trustedProxy = value;
    } else {
      std::fprintf(stderr, "slots-server: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }

  // A path that cannot be run stops the start here, before any store is opened. access() tests the
  // permission of the real user id, not the effective one.
  if (!options.verifier.program.empty() && ::access(options.verifier.program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "slots-server: --verifier %s is not a program this user can run\n",
                 options.verifier.program.c_str());
    return 2;
  }
  try {
    // Declared before the server, which is given *store, so that it is destroyed after the server.
    std::unique_ptr<slots_server::ScoreStore> store;
    if (!redisUrl.empty()) {
      // The dereference relies on the option loop, which stores only URLs that parseRedisUrl
      // accepted.
      auto redis = std::make_unique<slots_server::RedisStore>(
          *slots_server::parseRedisUrl(redisUrl), "slots:", maxPlayers);
      // Asked while the pointer still has its RedisStore type, before it is moved into the
      // ScoreStore pointer. A warning is only printed; the start goes on.
      if (std::string warning = redis->persistenceWarning(); !warning.empty())
        std::fprintf(stderr, "slots-server: warning: %s\n", warning.c_str());
      store = std::move(redis);
    } else {
      std::filesystem::path dbPath(db);
      // A bare name such as "scores.db" has no parent path, so there is no folder to create.
      if (dbPath.has_parent_path()) std::filesystem::create_directories(dbPath.parent_path());
      store = std::make_unique<slots_server::SqliteStore>(db, maxPlayers);
    }
    slots_server::LeaderboardServer server(*store, options);
    // Binding comes before the message so that, with --port 0, server.port() can give the port
    // actually obtained.
    server.bind();
    // The first %s after "scores in" is the store; the other four are two pairs of label and
    // value, both empty when the option is not set, so the format fits every combination.
    std::printf(
        "slots-server: http://%s:%d/ (scores in %s%s%s%s%s)\n", options.host.c_str(), server.port(),
        redisUrl.empty() ? db.c_str() : redisUrl.c_str(),
        options.webRoot.empty() ? "" : ", web build from ", options.webRoot.string().c_str(),
        options.verifier.program.empty() ? "" : ", replays by ", options.verifier.program.c_str());
    // stdout is usually buffered in full when it is a pipe or a file, and run() blocks, so without
    // the flush a supervisor might not see the address until exit.
    std::fflush(stdout);
    server.run();  // until SIGINT or SIGTERM
  } catch (const std::exception& e) {
    std::fprintf(stderr, "slots-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
