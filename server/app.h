// The leaderboard server: the score post, the leaderboard page and the web build's files.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dealer.h"
#include "http_server.h"
#include "post_limits.h"
#include "static_files.h"
#include "store.h"
#include "store_gate.h"
#include "verifier_pool.h"

namespace slots_server {

inline constexpr const char* kScorePath = "/post/vantoric/score/";
inline constexpr const char* kRegisterPath = "/post/vantoric/register/";
inline constexpr const char* kDealPath = "/post/vantoric/deal/";
inline constexpr const char* kPagePrefix = "/get/vantoric/webviewleaderboard/alltime/";

// Every setting here is chosen for a phone game's traffic on the open internet.
struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;                         // 0: any free port (see LeaderboardServer::port)
  std::filesystem::path webRoot;           // the web build; empty: no static files
  std::size_t threads = defaultThreads();  // I/O threads; a waiting connection holds none
  HttpLimits http;                         // deadlines, header, body and connection caps
  std::size_t topCount = 50;               // rows on the leaderboard page
  StoreGateOptions store;                  // store threads, queue bounds, the store's deadline
  PostLimitOptions posting;                // posts per device and per address; beyond: 429
  DealerOptions dealer;
  VerifierOptions verifier;  // its program empty (the default): nothing is replayed or verified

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
  // Waits until every replay queued has its verdict (tests); at once without verifiers.
  void waitForReplays();

 private:
  struct DealStep;
  void answer(HttpRequest& req, const std::string& client, const Reply& reply);
  // Answers a refused post at once; a good one once the store has it.
  void scorePost(const HttpRequest& req, const std::string& client, const Reply& reply);
  // Registers a device: answers its token once the store has the token's hash.
  void registration(const HttpRequest& req, const std::string& client, const Reply& reply);
  // Answers a deal to a device that shows its token.
  void dealPost(const HttpRequest& req, const Reply& reply);
  // A deal of a device not seen before, on a store thread: its token and stored deals read.
  HttpResponse firstDeal(const DealRequest& request, const std::string& tokenHash,
                         const std::optional<JournalLines>& journal);
  // Deals in memory; what is left is to store it (step.post), unless it is answered already.
  DealStep startDeal(const DealRequest& request, const std::string& tokenHash,
                     const std::string& ownerHash, const std::optional<JournalLines>& journal);
  // The answer once the store has decided on the step's write.
  HttpResponse finishDeal(const DealStep& step, const std::exception_ptr& error,
                          const PlayWritten& written);
  // The refusal of a post over the device's or the address's rate, or nothing.
  std::optional<HttpResponse> overRate(const std::string& client, const std::string& deviceId);
  // Answers a malformed path at once; the page once the store threads have read it.
  void page(std::string_view balance, std::string_view deviceId, const Reply& reply);
  HttpResponse staticFile(const HttpRequest& req, const std::string& path);

  ScoreStore& store_;
  ServerOptions options_;
  std::filesystem::path webRoot_;  // canonical
  PostLimits postLimits_;
  Dealer dealer_;
  // Registered devices' token hashes seen by deals (they never change); emptied when full.
  static constexpr std::size_t kKnownTokens = 100000;
  std::mutex tokensMutex_;
  std::unordered_map<std::string, std::string> knownTokens_;
  FileCache files_;
  std::unique_ptr<HttpServer> http_;
  int port_ = -1;
  // After http_: its answers go to connections, which must outlive it.
  std::unique_ptr<StoreGate> gate_;
  // Last: it goes first, after stop() has waited for the posts that queue replays.
  std::unique_ptr<VerifierPool> verifiers_;
};

}  // namespace slots_server
