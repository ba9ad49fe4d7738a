// The leaderboard's storage: one row per device, the latest post wins.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slots_server {

struct ScoreRow {
  std::string deviceId;
  double score = 0;  // the player's credit balance at the post
  int level = 0;     // levelNumber at the post
};

// Ranks are competition ranks: 1 + the number of players with a higher score, so equal
// scores share a rank ("1, 2, 2, 4").
struct RankedRow {
  long rank = 0;
  ScoreRow row;
};

// Rows a board keeps by default; past it the bottom rows go (RankIndex::lowest's order). A
// device pruned from the bottom still sees the rank its balance would have, and comes back
// with its next post.
inline constexpr std::size_t kDefaultMaxRows = 1000000;

// Small on purpose, so that another backend (a Redis sorted set for several server
// instances) can stand in. Every call may come from any worker thread at the same time.
// Failures of the backend are thrown as std::runtime_error.
class ScoreStore {
 public:
  virtual ~ScoreStore() = default;
  // Stores the device's score and level, replacing its earlier row.
  virtual void put(const ScoreRow& row) = 0;
  // The same, answered later: `done` gets null once the row is stored, or the failure. It may
  // run on another thread. A backend that has no better way stores the row at once.
  using Done = std::function<void(std::exception_ptr)>;
  // NOLINTNEXTLINE(performance-unnecessary-value-param): by value, as the overrides keep it.
  virtual void putAsync(const ScoreRow& row, Done done) {
    std::exception_ptr error;
    try {
      put(row);
    } catch (...) { error = std::current_exception(); }
    done(error);
  }
  // The best `limit` rows, highest score first; among equal scores the earlier one first.
  virtual std::vector<RankedRow> top(std::size_t limit) = 0;
  // The device's row and its rank, if it has posted.
  virtual std::optional<RankedRow> find(std::string_view deviceId) = 0;
  // The rank a score would have among the stored rows (for a player who has not posted yet).
  virtual long rankOf(double score) = 0;
  // How many devices have a row.
  virtual long count() = 0;
};

}  // namespace slots_server
