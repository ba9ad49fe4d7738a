// The leaderboard server: the score post, the leaderboard page and the web build's files.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "http_server.h"
#include "static_files.h"
#include "store.h"

namespace slots_server {

inline constexpr const char* kScorePath = "/post/vantoric/score/";
inline constexpr const char* kPagePrefix = "/get/vantoric/webviewleaderboard/alltime/";

// Every setting here is chosen for a phone game's traffic on the open internet.
struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;                         // 0: any free port (see LeaderboardServer::port)
  std::filesystem::path webRoot;           // the web build; empty: no static files
  std::size_t threads = defaultThreads();  // I/O threads; a waiting connection holds none
  HttpLimits http;                         // deadlines, header, body and connection caps
  std::size_t topCount = 50;               // rows on the leaderboard page

  static std::size_t defaultThreads();  // 1 per core, between 2 and 16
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
  // Serves until stop() or SIGINT/SIGTERM; binds first if needed.
  void run();
  // Binds and serves on threads of its own; returns once requests are taken (tests).
  void start();
  void stop();

 private:
  void answer(HttpRequest& req, const Reply& reply);
  // Answers a refused post at once; a good one once the store has it.
  void scorePost(const HttpRequest& req, const Reply& reply);
  HttpResponse page(std::string_view balance, std::string_view deviceId);
  HttpResponse staticFile(const HttpRequest& req, const std::string& path);

  ScoreStore& store_;
  ServerOptions options_;
  std::filesystem::path webRoot_;  // canonical
  FileCache files_;
  std::unique_ptr<HttpServer> http_;
  int port_ = -1;
  // Posts the store has not answered yet: the server is not taken down under them.
  std::mutex postsMutex_;
  std::condition_variable postsDone_;
  std::size_t postsInFlight_ = 0;
};

}  // namespace slots_server
