// ScoreStore on Redis, so that several server instances serve one board. A sorted set per list
// (verified, unverified) holds its devices by score; its members start with a number that falls as posts go on, so that
// among equal scores (which Redis orders by member) the earlier post comes first from the top.
// A hash holds each device's exact score, sequence number, level and whether it is verified;
// another the registered devices' token hashes; beside them each registered device's play. Every change is one Lua
// script, atomic among all instances. Posts go to a few writer threads, each with a connection
// of its own, which send all posts waiting for them in one pipeline and answer each as its
// reply comes; a device's posts always go to the same writer, so they stay in order.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "store.h"

struct redisContext;

namespace slots_server {

struct RedisAddress {
  std::string host = "127.0.0.1";
  int port = 6379;
  int db = 0;
};

// "redis://HOST:PORT[/DB]"; nullopt when it is not one.
std::optional<RedisAddress> parseRedisUrl(std::string_view url);

class RedisStore final : public ScoreStore {
 public:
  // Connects once to check the address; throws std::runtime_error naming it when it cannot.
  // `keyPrefix` names the board's keys ("slots:" + "ranked", "unranked", "rows", "seq",
  // "devices", "pending", and per device "play:", "deals:", "journal:"). Keeps at most `maxRows` rows in each list.
  explicit RedisStore(RedisAddress address, const std::string& keyPrefix = "slots:",
                      std::size_t maxRows = kDefaultMaxRows);
  ~RedisStore() override;
  RedisStore(const RedisStore&) = delete;
  RedisStore& operator=(const RedisStore&) = delete;

  // `done` runs on the writer thread.
  void writeAsync(const PlayPost& post, PlayDone done) override;
  std::vector<StoredDeal> lastDeals(std::string_view deviceId, std::size_t count) override;
  std::optional<ReplayJob> replayJob(std::string_view deviceId) override;
  std::vector<std::string> pendingReplays(std::size_t limit) override;
  bool recordVerified(const ReplayJob& job, const std::string& state) override;
  void recordUnverified(const ReplayJob& job) override;
  PostResult registerDevice(const std::string& deviceId, const std::string& tokenHash) override;
  std::optional<std::string> deviceTokenHash(std::string_view deviceId) override;
  std::vector<RankedRow> top(Board board, std::size_t limit) override;
  std::optional<RankedRow> find(std::string_view deviceId) override;
  long rankOf(double score) override;
  long count(Board board) override;
  using ScoreStore::count;
  // One script: one round trip per page.
  View view(std::string_view deviceId, std::size_t limit) override;
  // What is wrong with how the Redis reached keeps its data across a restart or a crash, or
  // empty when its append-only file is on.
  std::string persistenceWarning();

 private:
  class Lease;
  struct Pending {
    PlayPost post;
    PlayDone done;
  };
  redisContext* connect();
  struct Writer;
  void writeLoop(Writer& w);
  std::vector<Pending> takeGroup(Writer& w);
  void sendGroup(redisContext*& c, const std::vector<Pending>& group,
                 std::vector<std::exception_ptr>& errors, std::vector<PlayWritten>& results);
  static void answerGroup(std::vector<Pending>& group,
                          const std::vector<std::exception_ptr>& errors,
                          const std::vector<PlayWritten>& results);
  static const std::string& playScript();
  std::vector<std::string> putCommand(const Pending& p, bool bySha) const;
  std::vector<StoredDeal> dealsBetween(Lease& c, const std::string& deviceId, std::uint64_t after,
                                       std::uint64_t last);
  bool verdict(const ReplayJob& job, const std::string* state);  // state null: unverified

  const RedisAddress address_;
  const std::size_t maxRows_;
  const std::string ranked_, unranked_, rows_, seq_, devices_;
  const std::string pending_;  // the set of devices whose score waits for a replay
  // Per device: "play:ID" a hash of its play (journal lines held, last deal, the verified
  // replay's state and end, the pending score), "deals:ID" its deals by number, "journal:ID"
  // its journal in the pieces it came in.
  const std::string playPrefix_, dealsPrefix_, journalPrefix_;
  // Idle connections; a call takes one or opens another, so calls never wait for each other.
  std::mutex mutex_;
  std::vector<redisContext*> idle_;

  std::string putSha_;  // the post script's SHA1, once loaded
  struct Writer {
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<Pending> queue;
    bool stopping = false;
    std::thread thread;
  };
  // Several, so that one pipeline's round trip does not hold up the posts behind it.
  static constexpr std::size_t kWriters = 4;
  std::vector<std::unique_ptr<Writer>> writers_;
};

}  // namespace slots_server
