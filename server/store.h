// The leaderboard's storage: one row per device, the latest post wins, and the devices that
// registered with the hash of their token; beside the board, each registered device's play as
// the replay needs it (its deals, its journal, the state its last verified replay ended in).
#pragma once

#include <cstddef>
#include <cstdint>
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

// A deal as the store keeps it: what the dealer dealt, and when (the server's clock, ms since the
// epoch), so that a replay can hold the journal's time to the server's.
struct StoredDeal {
  std::uint64_t seq = 0;
  std::string kind, commitment;
  std::vector<std::uint64_t> values;
  long long atMs = 0;
};

// Journal lines a deal or a score post carries: the number of the first, and the lines joined by
// "\n" (numbered from 0 since the device registered).
struct JournalLines {
  std::uint64_t at = 0;
  std::string text;
  // "" holds none; otherwise one more than its newlines.
  std::uint64_t count() const;
};

// A write of a registered device's play, decided and stored atomically.
struct PlayPost {
  enum class Kind {
    Score,    // a score post (with or without its journal lines)
    Deal,     // a new deal, with the journal lines of the request
    Journal,  // only the journal lines (a deal asked for again)
  };
  Kind kind = Kind::Score;
  ScoreRow row;  // a score post's row; for the others only deviceId
  std::string tokenHash;
  std::optional<JournalLines> journal;
  StoredDeal deal;  // Kind::Deal
};

// What became of a PlayPost.
struct PlayWritten {
  PostResult result = PostResult::Refused;
  // Refused because the journal's first line lies past the lines held (a gap).
  bool journalGap = false;
  // Refused because the deal's number is not the one after the device's last stored deal
  // (another instance dealt it, or the dealer's memory is behind the store).
  bool dealOutOfTurn = false;
  std::uint64_t journalAt = 0;  // the journal lines held for the device after the write
  // A score post that now waits for a replay of the device's play.
  bool replay = false;
};

// What a replay of a device's play starts from and checks: the state its last verified replay
// ended in, the journal lines and deals since, and the score posted at the end of those lines.
struct ReplayJob {
  std::string deviceId;
  std::string state;  // the store after the last verified replay, as JSON; "" for a new game
  std::uint64_t fromLine = 0, toLine = 0;     // the journal lines [fromLine, toLine)
  std::string journal;                        // those lines joined by "\n"
  std::uint64_t afterDeal = 0, lastDeal = 0;  // the deals numbered (afterDeal, lastDeal]
  std::vector<StoredDeal> deals;
  double balance = 0;  // the posted score
  int level = 0;
};

// Deals a store keeps before a device's last verified one, so that an answer lost on its way
// can still be asked for again.
inline constexpr std::uint64_t kKeptVerifiedDeals = 64;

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
  void putAsync(const ScoreRow& row, const std::string& tokenHash, Done done) {
    PlayPost post;
    post.row = row;
    post.tokenHash = tokenHash;
    writeAsync(post, [done = std::move(done)](const std::exception_ptr& e, const PlayWritten& w) {
      done(e, w.result);
    });
  }
  // The same, returning once done.
  PostResult put(const ScoreRow& row, const std::string& tokenHash = "") {
    PlayPost post;
    post.row = row;
    post.tokenHash = tokenHash;
    return write(post).result;
  }
  // A write of a registered device's play (see PlayPost), its sender checked as a post's: a deal
  // and journal lines only with the device's token. Journal lines are appended from the first
  // one not held yet; a score post with the token keeps the posted score as pending, for the
  // replay, and leaves a verified row as it is (the verified row keeps its last replayed
  // score); on a device whose replay failed it changes the unverified row as before.
  using PlayDone = std::function<void(std::exception_ptr, const PlayWritten&)>;
  // NOLINTNEXTLINE(performance-unnecessary-value-param): by value, as the overrides keep it.
  virtual void writeAsync(const PlayPost& post, PlayDone done) = 0;
  // The same, returning once done.
  PlayWritten write(const PlayPost& post) {
    std::promise<PlayWritten> result;
    writeAsync(post, [&](const std::exception_ptr& e, const PlayWritten& w) {
      if (e) result.set_exception(e);
      else result.set_value(w);
    });
    return result.get_future().get();
  }
  // The device's last `count` stored deals, oldest first.
  virtual std::vector<StoredDeal> lastDeals(std::string_view deviceId, std::size_t count) = 0;
  // The replay the device's pending score waits for; nullopt when none waits (or the device's
  // play was found unverified).
  virtual std::optional<ReplayJob> replayJob(std::string_view deviceId) = 0;
  // Up to `limit` devices whose score waits for a replay (those of a server that stopped before
  // replaying them).
  virtual std::vector<std::string> pendingReplays(std::size_t limit) = 0;
  // The replay of `job` ended at its balance and level in `state`: the row becomes verified
  // with the job's score, and the next replay starts from `state` at the job's end. Answers
  // whether a later score post waits for a replay of its own.
  virtual bool recordVerified(const ReplayJob& job, const std::string& state) = 0;
  // The replay of `job` did not verify: the device is unverified from now on, its row (at the
  // posted score) listed apart, and nothing of it is replayed again.
  virtual void recordUnverified(const ReplayJob& job) = 0;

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
