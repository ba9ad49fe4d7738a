// ScoreStore on one SQLite file (WAL journal), the default for a single server instance.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "rank_index.h"
#include "store.h"

struct sqlite3;

namespace slots_server {

// Posts go to one writer thread, which commits every post waiting at that moment in one
// transaction and then answers each of them: many clients posting at once cost one commit, not
// one each. The WAL is checkpointed by a thread of its own, never inside a post. Pages read on
// connections of their own, which never wait for the writer, and take ranks from a RankIndex.
class SqliteStore final : public ScoreStore {
 public:
  // Opens or creates the database file and its table; throws std::runtime_error naming the
  // file when it cannot. The file's folder must exist. Keeps at most `maxRows` rows.
  explicit SqliteStore(const std::string& path, std::size_t maxRows = kDefaultMaxRows);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // `done` runs on the writer thread after the commit.
  void writeAsync(const PlayPost& post, PlayDone done) override;
  // Through the writer, as posts go: return once committed.
  PostResult registerDevice(const std::string& deviceId, const std::string& tokenHash) override;
  bool recordVerified(const ReplayJob& job, const std::string& state) override;
  void recordUnverified(const ReplayJob& job) override;
  std::vector<StoredDeal> lastDeals(std::string_view deviceId, std::size_t count) override;
  std::optional<ReplayJob> replayJob(std::string_view deviceId) override;
  std::vector<std::string> pendingReplays(std::size_t limit) override;
  std::optional<std::string> deviceTokenHash(std::string_view deviceId) override;
  std::vector<RankedRow> top(Board board, std::size_t limit) override;
  std::optional<RankedRow> find(std::string_view deviceId) override;
  long rankOf(double score) override;
  long count(Board board) override;
  using ScoreStore::count;

 private:
  struct Reader;
  struct Writer;
  struct Pending;
  // One post's place in the ranks: before it (none for a new device) and after it.
  struct Change {
    struct Entry {
      double score;
      long long seq;
      bool verified;
    };
    std::optional<Entry> before;
    Entry after;
  };
  struct Play;
  class ReaderLease;

  void enqueue(Pending p);
  PlayWritten written(Pending p);  // enqueues and waits
  void writeLoop();
  std::vector<Pending> takeGroup();
  std::vector<Change> commitGroup(const std::vector<Pending>& group,
                                  std::vector<PlayWritten>& results, std::exception_ptr& error);
  std::optional<Change> commitPlay(const PlayPost& p, long long& sequence, PlayWritten& out);
  std::optional<Change> commitVerdict(const ReplayJob& job, const std::string* state,
                                      long long& sequence, PlayWritten& out);
  bool appendJournal(const std::string& id, const JournalLines& j, Play& play, PlayWritten& out);
  void storeDeal(const std::string& id, const StoredDeal& d);
  Play readPlay(const std::string& deviceId);  // adds the play's row when there is none
  void addPlay(const std::string& deviceId);
  std::optional<Change::Entry> rowBefore(const std::string& deviceId);
  Change storeRow(const ScoreRow& row, const std::optional<Change::Entry>& before,
                  long long& sequence);
  void applyRanks(const std::vector<Change>& changes);
  void pruneBottom();
  static void answerGroup(std::vector<Pending>& group, const std::vector<PlayWritten>& results,
                          const std::exception_ptr& error);
  void checkpointLoop();
  std::unique_ptr<Reader> takeReader();
  void giveBack(std::unique_ptr<Reader> r);

  const std::string path_;
  const std::size_t maxRows_;
  std::unique_ptr<Writer> writer_;

  // Posts waiting for the writer.
  std::mutex queueMutex_;
  std::condition_variable queued_;
  std::deque<Pending> queue_;
  bool stopping_ = false;

  // Ranks of what has committed, one index per list (Board's order).
  std::shared_mutex ranksMutex_;
  RankIndex ranks_[2];

  // Idle reader connections; more are opened when all are busy.
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Reader>> readers_;

  // The checkpointer wakes when the WAL has grown, or once a second.
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWanted_;
  bool walGrew_ = false;

  std::thread writerThread_, checkpointThread_;
};

}  // namespace slots_server
