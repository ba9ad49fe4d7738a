// The leaderboard server: the score post, the leaderboard page and the web build's files.
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "store.h"

namespace slots_server {

inline constexpr const char* kScorePath = "/post/vantoric/score/";
inline constexpr const char* kPagePrefix = "/get/vantoric/webviewleaderboard/alltime/";

// The library's own defaults suit a toy (no payload limit, Nagle on, a listen backlog of 5,
// a thread per connection); every setting here is chosen for a phone game's traffic.
struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;                           // 0: any free port (see LeaderboardServer::port)
  std::filesystem::path webRoot;             // the web build; empty: no static files
  std::size_t threads = defaultThreads();    // workers; each serves one connection at a time
  std::size_t queuedConnections = 512;       // accepted, waiting for a worker; then accept waits
  int listenBacklog = 511;                   // connections the kernel holds before accept
  std::size_t payloadMaxBytes = 64 * 1024;   // larger request bodies are answered 413
  std::time_t keepAliveTimeoutSec = 2;       // an idle keep-alive connection frees its worker
  std::size_t keepAliveMaxRequests = 1000;   // requests per connection before it is closed
  std::time_t readTimeoutSec = 5;            // a slow client cannot hold a worker longer
  std::time_t writeTimeoutSec = 5;
  std::size_t topCount = 50;                 // rows on the leaderboard page

  static std::size_t defaultThreads();  // 2 per core, between 4 and 64
};

class LeaderboardServer {
 public:
  LeaderboardServer(ScoreStore& store, ServerOptions options);
  ~LeaderboardServer();  // stops and joins a background run
  LeaderboardServer(const LeaderboardServer&) = delete;
  LeaderboardServer& operator=(const LeaderboardServer&) = delete;

  // Binds the listening socket; throws std::runtime_error when the address is taken.
  void bind();
  int port() const { return port_; }
  // Serves until stop(); binds first if needed.
  void run();
  // Binds and serves on a thread of its own; returns once requests are taken (tests).
  void start();
  void stop();

 private:
  class Http;
  void routes();

  ScoreStore& store_;
  ServerOptions options_;
  std::filesystem::path webRoot_;  // canonical
  std::unique_ptr<Http> http_;
  int port_ = -1;
  std::thread thread_;
};

}  // namespace slots_server
