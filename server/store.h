// The leaderboard's storage: one row per device, the latest post wins, and the devices that
// registered with the hash of their token.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slots_server {

struct ScoreRow {
  std::string deviceId;
  double score = 0;  // the player's credit balance at the post
  int level = 0;     // levelNumber at the post
  // Set only by the server's replay of the device's play, never by what a client sends. The
  // ranks count verified rows; unverified ones are listed apart.
  bool verified = false;
};

// The two lists of the board: verified rows hold ranks, unverified ones are shown apart.
enum class Board { Verified, Unverified };

// Ranks are competition ranks: 1 + the number of players with a higher score, so equal
// scores share a rank ("1, 2, 2, 4").
struct RankedRow {
  long rank = 0;
  ScoreRow row;
};

// Rows each list of a board keeps by default; past it the bottom rows go (RankIndex::lowest's
// order). A device pruned from the bottom still sees the rank its balance would have, and comes
// back with its next post.
inline constexpr std::size_t kDefaultMaxRows = 1000000;

// What became of a post or a registration.
enum class PostResult {
  Stored,
  // Changed nothing: a post for a registered device without its token (or a token for a device
  // that never registered), a post without a token onto a verified row, or a registration of
  // a device id that is taken.
  Refused,
};

// Small on purpose, so that another backend (a Redis sorted set for several server
// instances) can stand in. Every call may come from any worker thread at the same time.
// Failures of the backend are thrown as std::runtime_error.
//
// Who may change a row is decided here, atomically with the change: a registered device's row
// is changed only by a post carrying its token (`tokenHash`, the SHA-256 of the token, as
// tokenHash() makes it); a post without one stores an unverified row for an unregistered device
// and never changes a verified row. A verified row comes only from the server itself.
class ScoreStore {
 public:
  virtual ~ScoreStore() = default;
  // `done` gets null and the result once the post is decided (and, when stored, stored), or the
  // failure. It may run on another thread.
  using Done = std::function<void(std::exception_ptr, PostResult)>;
  // NOLINTNEXTLINE(performance-unnecessary-value-param): by value, as the overrides keep it.
  virtual void putAsync(const ScoreRow& row, const std::string& tokenHash, Done done) = 0;
  // The same, returning once done.
  PostResult put(const ScoreRow& row, const std::string& tokenHash = "") {
    std::promise<PostResult> result;
    putAsync(row, tokenHash, [&](const std::exception_ptr& e, PostResult r) {
      if (e) result.set_exception(e);
      else result.set_value(r);
    });
    return result.get_future().get();
  }
  // Registers the device with the hash of its token; Refused when the id is registered already
  // (whoever holds that token keeps it).
  virtual PostResult registerDevice(const std::string& deviceId, const std::string& tokenHash) = 0;
  // The hash a registered device's token has, or nullopt.
  virtual std::optional<std::string> deviceTokenHash(std::string_view deviceId) = 0;

  // The best `limit` rows of the list, highest score first; among equal scores the earlier one
  // first; ranked within the list.
  virtual std::vector<RankedRow> top(Board board, std::size_t limit) = 0;
  // The device's row, if it has posted, with the rank its score has among verified players.
  virtual std::optional<RankedRow> find(std::string_view deviceId) = 0;
  // The rank a score would have among verified players.
  virtual long rankOf(double score) = 0;
  // How many devices have a row in the list.
  virtual long count(Board board) = 0;
  // How many devices have a row.
  long count() { return count(Board::Verified) + count(Board::Unverified); }

  // What the leaderboard page shows, read at once: the best `limit` rows of each list, the
  // device's row and both lists' sizes. A backend that can answers it in one round trip.
  struct View {
    std::vector<RankedRow> verified, unverified;
    std::optional<RankedRow> mine;
    long verifiedCount = 0, unverifiedCount = 0;
  };
  virtual View view(std::string_view deviceId, std::size_t limit) {
    return {top(Board::Verified, limit), top(Board::Unverified, limit), find(deviceId),
            count(Board::Verified), count(Board::Unverified)};
  }
};

}  // namespace slots_server
