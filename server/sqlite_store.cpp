/*
 * Keeps scores, registered devices and their play in one SQLite file in WAL mode. Every change,
 * whether a post, a registration or a replay's verdict, is queued to one writer thread, which
 * commits what waits as a group, moves the changes in the in-memory ranks, prunes the lists to
 * their bound and only then answers. Reads run on the caller's thread through leased connections,
 * while ranks and counts come from the in-memory ranks under a shared lock. A second thread copies
 * the WAL back into the database, so that commits need not. The ranks must mirror the scores
 * table, so they change only after a commit has succeeded.
 */
#include "sqlite_store.h"

#include "play_text.h"

#include <sqlite3.h>

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <utility>

namespace slots_server {

namespace {

// Reads the connection's last error, so it has to be called before another SQLite call on `db`
// replaces the message.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error("sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// A prepared statement, reset and unbound after every use.
class Statement {
 public:
  // PERSISTENT tells SQLite that the statement will be kept for long and run many times. The SQL
  // is compiled against the schema as it stands, so the tables and columns it names must exist by
  // now.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      fail(db, std::string("preparing ") + sql);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() { return stmt_; }
  // TRANSIENT makes SQLite copy the text: callers bind temporaries, such as the result of
  // dropLines or valuesText, that are gone by the time step() runs.
  void bind(int i, std::string_view text) {
    check(
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  }
  // With overloads for double and long long only, a plain int or an unsigned count would be
  // ambiguous, which is why callers cast to long long.
  void bind(int i, double v) { check(sqlite3_bind_double(stmt_, i, v)); }
  void bind(int i, long long v) { check(sqlite3_bind_int64(stmt_, i, v)); }
  // True while a row is available.
  bool step() {
    // A statement that yields no rows, such as an INSERT or a COMMIT, ends at once with DONE and
    // so returns false. Anything but ROW and DONE, a busy timeout included, throws.
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
  }
  // The result of sqlite3_reset is ignored on purpose: it repeats the error of the last step,
  // which step() has already thrown.
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail(db_, "bind");
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets the statement at the end of the scope, on an exception too. SQLite refuses to bind to a
// statement that is still in the middle of its rows, and an unfinished SELECT keeps its read
// snapshot open, which holds the checkpoint back. Two Resetters on one statement must not nest.
struct Resetter {
  Statement& s;
  ~Resetter() { s.reset(); }
};

// Expects the columns device_id, score, level, verified in this order, as the reader's `top` and
// `find` select them.
ScoreRow readRow(sqlite3_stmt* s) {
  ScoreRow r;
  const unsigned char* id = sqlite3_column_text(s, 0);
  // The text is fetched before its length, because fetching it may convert the value and so change
  // the byte count. A NULL gives an empty ID of length 0.
  r.deviceId.assign(id ? reinterpret_cast<const char*>(id) : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
  r.score = sqlite3_column_double(s, 1);
  r.level = sqlite3_column_int(s, 2);
  r.verified = sqlite3_column_int(s, 3) != 0;
  return r;
}

// For statements without parameters or wanted rows. The message is allocated by SQLite, so it is
// copied first and then released with sqlite3_free.
void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw std::runtime_error(std::string("sqlite: ") + sql + ": " + msg);
  }
}

// One connection with the pragmas every connection here uses.
sqlite3* openConnection(const std::string& path, bool create) {
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's own lock on the connection, so each connection may serve just one
  // thread at a time: the writer's belongs to the writer thread, the checkpointer's to its thread,
  // and a reader's to the call that leases it.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  // SQLite usually hands out a handle even when opening fails; it carries the message and must
  // still be closed. Closing a null handle does nothing.
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("cannot open the score database " + path + ": " + msg);
  }
  // A statement that meets another connection's lock retries for up to 5 seconds before it fails
  // as busy.
  sqlite3_busy_timeout(db, 5000);
  return db;
}

// Owns the handle. sqlite3_close refuses to close while prepared statements remain, so whatever
// holds a Connection beside Statements must declare it before them.
struct Connection {
  explicit Connection(sqlite3* d) : db(d) {}
  ~Connection() { sqlite3_close(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* db;
};

}  // namespace

// The writer's connection, declared before its statements so that they are finalized first.
struct SqliteStore::Writer {
  // Takes ownership of `db` and prepares everything the writer thread runs. It needs the finished
  // schema, so the constructor of the store creates and alters the tables first.
  explicit Writer(sqlite3* db)
      : conn(db),
        old(db, "SELECT score, seq, verified FROM scores WHERE device_id = ?1"),
        // The device's token hash and its play, in one look.
        owner(db,
              "SELECT d.token_hash, p.lines, p.last_deal, p.unverified, "
              "p.pending_score IS NOT NULL, p.device_id IS NOT NULL FROM devices d "
              "LEFT JOIN plays p ON p.device_id = d.device_id WHERE d.device_id = ?1"),
        enroll(db, "INSERT OR IGNORE INTO devices(device_id, token_hash) VALUES(?1, ?2)"),
        upsert(db,
               "INSERT INTO scores(device_id, score, level, seq, verified) "
               "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(device_id) DO UPDATE SET "
               "score = excluded.score, level = excluded.level, seq = excluded.seq, "
               "verified = excluded.verified"),
        begin(db, "BEGIN IMMEDIATE"),
        commit(db, "COMMIT"),
        all(db, "SELECT score, seq, verified FROM scores"),
        prune(db, "DELETE FROM scores WHERE score = ?1 AND seq = ?2 AND verified = ?3"),
        play(db,
             "SELECT lines, last_deal, unverified, pending_score, pending_level, pending_line "
             "FROM plays WHERE device_id = ?1"),
        playAdd(db, "INSERT OR IGNORE INTO plays(device_id) VALUES(?1)"),
        lines(db, "UPDATE plays SET lines = ?2 WHERE device_id = ?1"),
        chunk(db, "INSERT INTO journal(device_id, first, count, lines) VALUES(?1, ?2, ?3, ?4)"),
        deal(db,
             "INSERT INTO deals(device_id, seq, kind, commitment, deal_values, at_ms) "
             "VALUES(?1, ?2, ?3, ?4, ?5, ?6)"),
        lastDeal(db, "UPDATE plays SET last_deal = ?2 WHERE device_id = ?1"),
        pending(db,
                "UPDATE plays SET pending_score = ?2, pending_level = ?3, pending_line = ?4, "
                "pending_deal = last_deal WHERE device_id = ?1"),
        verified(db,
                 "UPDATE plays SET state = ?2, state_line = ?3, state_deal = ?4, "
                 "pending_score = CASE WHEN pending_line <= ?3 THEN NULL ELSE pending_score END "
                 "WHERE device_id = ?1"),
        unverified(db,
                   "UPDATE plays SET unverified = 1, pending_score = NULL WHERE device_id = ?1"),
        trimJournal(db, "DELETE FROM journal WHERE device_id = ?1 AND first + count <= ?2"),
        trimDeals(db, "DELETE FROM deals WHERE device_id = ?1 AND seq <= ?2") {}
  Connection conn;
  Statement old, owner, enroll, upsert, begin, commit, all, prune;
  Statement play, playAdd, lines, chunk, deal, lastDeal, pending, verified, unverified, trimJournal,
      trimDeals;
  long long sequence = 0;  // orders posts: the later post of equal score ranks after
  // A separate connection, so that the copying and its fsync run beside the writer's commits and
  // not between them.
  std::unique_ptr<Connection> checkpointer;
};

// The read queries with a connection of their own. In WAL mode each reads a committed snapshot, so
// readers do not wait for the writer, nor the writer for them.
struct SqliteStore::Reader {
  explicit Reader(sqlite3* db)
      : conn(db),
        top(db,
            "SELECT device_id, score, level, verified FROM scores WHERE verified = ?2 "
            "ORDER BY score DESC, seq ASC LIMIT ?1"),
        find(db, "SELECT device_id, score, level, verified FROM scores WHERE device_id = ?1"),
        owner(db, "SELECT token_hash FROM devices WHERE device_id = ?1"),
        lastDeals(db,
                  "SELECT seq, kind, commitment, deal_values, at_ms FROM deals "
                  "WHERE device_id = ?1 ORDER BY seq DESC LIMIT ?2"),
        deals(db,
              "SELECT seq, kind, commitment, deal_values, at_ms FROM deals "
              "WHERE device_id = ?1 AND seq > ?2 AND seq <= ?3 ORDER BY seq"),
        play(db,
             "SELECT state, state_line, state_deal, pending_score, pending_level, pending_line, "
             "pending_deal FROM plays WHERE device_id = ?1 AND unverified = 0 "
             "AND pending_score IS NOT NULL"),
        journal(db,
                "SELECT first, count, lines FROM journal WHERE device_id = ?1 "
                "AND first + count > ?2 AND first < ?3 ORDER BY first"),
        pending(db,
                "SELECT device_id FROM plays WHERE pending_score IS NOT NULL AND unverified = 0 "
                "LIMIT ?1") {}
  Connection conn;
  Statement top, find, owner, lastDeals, deals, play, journal, pending;
};

// One queued change. `what` says which fields count: `post` for a play or a registration, `job`
// for a verdict, and `state` for a verified one only. `done` is called once the group it was taken
// with is committed or rolled back.
struct SqliteStore::Pending {
  enum class What { Play, Registration, Verified, Unverified };
  What what = What::Play;
  PlayPost post;  // a registration: post.row.deviceId and post.tokenHash
  ReplayJob job;  // Verified, Unverified
  std::string state;
  PlayDone done;
};

namespace {

int list(bool verified) { return verified ? 0 : 1; }  // Board's order

// CRYPTO_memcmp takes the same time wherever the first difference lies, so the time of the answer
// does not tell how much of a hash matched. The lengths must agree first, as it reads a.size()
// bytes of both.
bool sameHash(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Nothing is run: preparing the SELECT already fails when the column does not exist. Table and
// column are pasted into the SQL, so they must be fixed names from the code.
bool hasColumn(sqlite3* db, const char* table, const char* column) {
  std::string sql = std::string("SELECT ") + column + " FROM " + table + " LIMIT 0";
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK;
  sqlite3_finalize(s);
  return ok;
}

// The tables of the devices' play (see ScoreStore).
void createPlayTables(sqlite3* db) {
  // A registered device's play: the journal lines held, its last deal, where its last verified
  // replay ended (the store's state then, the line and the deal), whether a replay failed, and
  // the score posted since, which waits for a replay.
  exec(db,
       "CREATE TABLE IF NOT EXISTS plays("
       " device_id TEXT PRIMARY KEY NOT NULL,"
       " lines INTEGER NOT NULL DEFAULT 0,"
       " last_deal INTEGER NOT NULL DEFAULT 0,"
       " state TEXT,"
       " state_line INTEGER NOT NULL DEFAULT 0,"
       " state_deal INTEGER NOT NULL DEFAULT 0,"
       " unverified INTEGER NOT NULL DEFAULT 0,"
       " pending_score REAL, pending_level INTEGER, pending_line INTEGER, pending_deal INTEGER)");
  // The primary key orders a device's deals by number, so the last ones, a range after a given
  // deal, and the old ones to trim are each found by key.
  exec(db,
       "CREATE TABLE IF NOT EXISTS deals("
       " device_id TEXT NOT NULL, seq INTEGER NOT NULL, kind TEXT NOT NULL,"
       " commitment TEXT NOT NULL, deal_values TEXT NOT NULL, at_ms INTEGER NOT NULL,"
       " PRIMARY KEY(device_id, seq)) WITHOUT ROWID");
  // The journal in the pieces it came in; pieces a verified replay has passed are deleted.
  exec(db,
       "CREATE TABLE IF NOT EXISTS journal("
       " device_id TEXT NOT NULL, first INTEGER NOT NULL, count INTEGER NOT NULL,"
       " lines TEXT NOT NULL, PRIMARY KEY(device_id, first)) WITHOUT ROWID");
}

}  // namespace

// A reader connection for one call, given back after it.
class SqliteStore::ReaderLease {
 public:
  // Declare the lease before the Resetter of any of its statements: locals are destroyed in
  // reverse order, so the statement is reset before another thread can take the reader.
  explicit ReaderLease(SqliteStore& s) : store_(s), reader_(s.takeReader()) {}
  ~ReaderLease() { store_.giveBack(std::move(reader_)); }
  Reader* operator->() { return reader_.get(); }

 private:
  SqliteStore& store_;
  std::unique_ptr<Reader> reader_;
};

SqliteStore::SqliteStore(const std::string& path, std::size_t maxRows)
    : path_(path), maxRows_(std::max<std::size_t>(1, maxRows)) {
  sqlite3* db = openConnection(path, true);
  try {
    // WAL with synchronous=NORMAL: a commit costs no fsync; a power cut may lose the last posts,
    // never the file. The checkpoint (and its fsync) is the checkpointer's, not a post's.
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=NORMAL");
    exec(db, "PRAGMA wal_autocheckpoint=0");
    exec(db,
         "CREATE TABLE IF NOT EXISTS scores("
         " device_id TEXT PRIMARY KEY NOT NULL,"
         " score REAL NOT NULL,"
         " level INTEGER NOT NULL,"
         " seq INTEGER NOT NULL,"
         " verified INTEGER NOT NULL DEFAULT 0)");
    // A file from before rows were verified: every row it holds is unverified.
    if (!hasColumn(db, "scores", "verified"))
      exec(db, "ALTER TABLE scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0");
    exec(db, "DROP INDEX IF EXISTS scores_by_rank");
    // The column order is that of `top`: one list, by falling score, then by rising sequence
    // number, so its rows are read off the index without sorting. It names `verified`, so it must
    // follow the ALTER TABLE above.
    exec(db, "CREATE INDEX IF NOT EXISTS scores_by_list ON scores(verified, score DESC, seq ASC)");
    // A registered device and the SHA-256 of its token; the token itself is never stored.
    exec(db,
         "CREATE TABLE IF NOT EXISTS devices("
         " device_id TEXT PRIMARY KEY NOT NULL,"
         " token_hash TEXT NOT NULL)");
    createPlayTables(db);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  writer_ = std::make_unique<Writer>(db);
  {
    // Builds both lists' ranks from the stored rows. The sequence goes on from the highest number
    // found, so that new posts rank after the stored ones of equal score.
    Statement& all = writer_->all;
    Resetter r{all};
    while (all.step()) {
      long long seq = sqlite3_column_int64(all.get(), 1);
      ranks_[list(sqlite3_column_int(all.get(), 2) != 0)].add(sqlite3_column_double(all.get(), 0),
                                                              seq);
      writer_->sequence = std::max(writer_->sequence, seq);
    }
  }
  writer_->checkpointer = std::make_unique<Connection>(openConnection(path, false));
  exec(writer_->checkpointer->db, "PRAGMA synchronous=NORMAL");
  // The WAL grows by the writer's commits; past ~4 MB the checkpointer is woken early.
  sqlite3_wal_hook(
      db,
      [](void* self, sqlite3*, const char*, int frames) {
        // Runs on the writer thread, inside the commit. `frames` counts the pages now in the WAL;
        // 1000 pages of SQLite's default 4096 bytes make about 4 MB.
        if (frames >= 1000) {
          auto* s = static_cast<SqliteStore*>(self);
          {
            std::lock_guard lock(s->checkpointMutex_);
            s->walGrew_ = true;
          }
          s->checkpointWanted_.notify_one();
        }
        // Any other value would make the commit that called the hook report an error, although it
        // has been written.
        return SQLITE_OK;
      },
      this);
  writerThread_ = std::thread([this] { writeLoop(); });
  checkpointThread_ = std::thread([this] { checkpointLoop(); });
}

// The writer is stopped first, because its last commits still call the WAL hook, which uses the
// checkpointer's mutex and condition. The connections are closed only when neither thread can use
// them.
SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  writerThread_.join();  // after what was queued is written
  {
    std::lock_guard lock(checkpointMutex_);
    // Satisfies the checkpointer's wait, so that it sees `stopping_` at once and not after its
    // one-second timeout.
    walGrew_ = true;
  }
  checkpointWanted_.notify_all();
  checkpointThread_.join();
  readers_.clear();
  writer_.reset();  // the last connection to close checkpoints what is left
}

void SqliteStore::enqueue(Pending p) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(p));
  }
  queued_.notify_one();
}

// Returns at once. `done` runs later on the writer thread, so whatever it does holds up the posts
// behind it.
void SqliteStore::writeAsync(const PlayPost& post, PlayDone done) {
  Pending p;
  p.post = post;
  p.done = std::move(done);
  enqueue(std::move(p));
}

// Queues the change and blocks until the writer has answered it, rethrowing the transaction's
// error here. It must not be called from a `done`: that runs on the writer thread, which would
// then wait for itself. The lambda may refer to the local promise because this call does not
// return before the answer.
PlayWritten SqliteStore::written(Pending p) {
  std::promise<PlayWritten> result;
  p.done = [&](const std::exception_ptr& e, const PlayWritten& w) {
    if (e) result.set_exception(e);
    else result.set_value(w);
  };
  enqueue(std::move(p));
  return result.get_future().get();
}

PostResult SqliteStore::registerDevice(const std::string& deviceId, const std::string& tokenHash) {
  Pending p;
  p.what = Pending::What::Registration;
  p.post.row.deviceId = deviceId;
  p.post.tokenHash = tokenHash;
  return written(std::move(p)).result;
}

// Returns whether a score posted after the replayed part still waits, so that another replay is
// due.
bool SqliteStore::recordVerified(const ReplayJob& job, const std::string& state) {
  Pending p;
  p.what = Pending::What::Verified;
  p.job = job;
  p.state = state;
  return written(std::move(p)).replay;
}

void SqliteStore::recordUnverified(const ReplayJob& job) {
  Pending p;
  p.what = Pending::What::Unverified;
  p.job = job;
  written(std::move(p));
}

// The order within a round is fixed: commit, then the ranks, then pruning, then the answers. A
// caller that has its answer thus finds its change both in the database and in the ranks.
void SqliteStore::writeLoop() {
  pruneBottom();  // the bound may have been lowered since the file was written
  for (;;) {
    std::vector<Pending> group = takeGroup();
    // An empty group means stopping with nothing left in the queue, so whatever was queued before
    // the stop is still written.
    if (group.empty()) return;
    std::exception_ptr error;
    std::vector<PlayWritten> results;
    const std::vector<Change> changes = commitGroup(group, results, error);
    applyRanks(changes);
    pruneBottom();  // before the answers: an answered post finds the board within its bound
    answerGroup(group, results, error);
  }
}

// Waits for posts and takes up to 1024 of them; none when the store stops.
std::vector<SqliteStore::Pending> SqliteStore::takeGroup() {
  std::vector<Pending> group;
  std::unique_lock lock(queueMutex_);
  queued_.wait(lock, [&] { return !queue_.empty() || stopping_; });
  // Does not wait for a group to fill: a lone post is committed alone, while posts that gather
  // during a commit share the next one. The cap bounds how long one transaction lasts, so 1500
  // waiting posts go as 1024 and 476.
  while (!queue_.empty() && group.size() < 1024) {
    group.push_back(std::move(queue_.front()));
    queue_.pop_front();
  }
  return group;
}

// Writes the group in one transaction and returns its changes to the ranks, and each one's
// result; on a failure rolls back, sets `error` and returns none.
std::vector<SqliteStore::Change> SqliteStore::commitGroup(const std::vector<Pending>& group,
                                                          std::vector<PlayWritten>& results,
                                                          std::exception_ptr& error) {
  Writer& w = *writer_;
  std::vector<Change> changes;
  results.assign(group.size(), PlayWritten{});
  // Numbers are drawn from a copy, which goes back to the writer only after the commit, so a
  // rolled-back group uses none up.
  long long sequence = w.sequence;
  try {
    {
      // BEGIN IMMEDIATE takes the write lock at once, so a wait for another writer happens here
      // and not halfway through the group.
      Resetter r{w.begin};
      w.begin.step();
    }
    // Later items see what earlier ones wrote, since all run on one connection in one transaction.
    // A refused post is no error: it leaves its refusal in its result and the group goes on. An
    // exception, however, undoes the whole group.
    for (std::size_t i = 0; i < group.size(); ++i) {
      const Pending& p = group[i];
      std::optional<Change> c;
      switch (p.what) {
        case Pending::What::Registration: {
          Resetter r{w.enroll};
          w.enroll.bind(1, p.post.row.deviceId);
          w.enroll.bind(2, p.post.tokenHash);
          w.enroll.step();
          // The insert ignores an ID that is already registered, which then keeps its first token
          // hash. Only a newly inserted row is reported as Stored.
          if (sqlite3_changes(w.conn.db) == 1) results[i].result = PostResult::Stored;
          break;
        }
        case Pending::What::Play: c = commitPlay(p.post, sequence, results[i]); break;
        case Pending::What::Verified:
          c = commitVerdict(p.job, &p.state, sequence, results[i]);
          break;
        case Pending::What::Unverified:
          c = commitVerdict(p.job, nullptr, sequence, results[i]);
          break;
      }
      if (c) changes.push_back(*c);
    }
    Resetter r{w.commit};
    w.commit.step();
    w.sequence = sequence;
  } catch (...) {
    error = std::current_exception();
    // SQLite rolls some errors back by itself, and BEGIN may have failed; in both cases autocommit
    // is on and there is nothing to roll back.
    if (!sqlite3_get_autocommit(w.conn.db))
      sqlite3_exec(w.conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
    changes.clear();
  }
  return changes;
}

namespace {

// Keeps NULL (nullopt) apart from an empty text, and takes the length from SQLite after fetching
// the text.
std::optional<std::string> columnText(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  if (!t) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(t),
                     static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

}  // namespace

// What the writer reads of a registered device's play.
struct SqliteStore::Play {
  std::uint64_t lines = 0, lastDeal = 0;
  bool unverified = false;
  bool pending = false;
};

// For a device without a row in `plays` it adds one and returns the zeros that row starts with, so
// the UPDATEs that follow find a row to change.
SqliteStore::Play SqliteStore::readPlay(const std::string& deviceId) {
  Writer& w = *writer_;
  Play play;
  {
    Resetter r{w.play};
    w.play.bind(1, deviceId);
    if (w.play.step()) {
      play.lines = static_cast<std::uint64_t>(sqlite3_column_int64(w.play.get(), 0));
      play.lastDeal = static_cast<std::uint64_t>(sqlite3_column_int64(w.play.get(), 1));
      play.unverified = sqlite3_column_int(w.play.get(), 2) != 0;
      play.pending = sqlite3_column_type(w.play.get(), 3) != SQLITE_NULL;
      return play;
    }
  }
  addPlay(deviceId);
  return play;
}

void SqliteStore::addPlay(const std::string& deviceId) {
  Writer& w = *writer_;
  Resetter r{w.playAdd};
  w.playAdd.bind(1, deviceId);
  w.playAdd.step();
}

// Read inside the transaction, so a second post of one device in the same group gets the row the
// first one left. The changes then form a chain that applyRanks can follow in order.
std::optional<SqliteStore::Change::Entry> SqliteStore::rowBefore(const std::string& deviceId) {
  Writer& w = *writer_;
  Resetter r{w.old};
  w.old.bind(1, deviceId);
  if (!w.old.step()) return std::nullopt;
  return Change::Entry{sqlite3_column_double(w.old.get(), 0), sqlite3_column_int64(w.old.get(), 1),
                       sqlite3_column_int(w.old.get(), 2) != 0};
}

// Stores the row (its place in the ranks moved from `before`), and returns the change.
SqliteStore::Change SqliteStore::storeRow(const ScoreRow& row,
                                          const std::optional<Change::Entry>& before,
                                          long long& sequence) {
  Writer& w = *writer_;
  Change c;
  c.before = before;
  // A post that repeats the stored score in the same list keeps its place among equal scores.
  bool same = before && before->score == row.score && before->verified == row.verified;
  // For example, a verified 500 with number 7 that is posted again as a verified 500 keeps 7. A
  // 600, or the same 500 moved to the other list, gets the next number and ranks behind equal
  // scores already there. The row is written in either case, as the level may differ.
  c.after = {row.score, same ? before->seq : ++sequence, row.verified};
  Resetter r{w.upsert};
  w.upsert.bind(1, row.deviceId);
  w.upsert.bind(2, row.score);
  w.upsert.bind(3, static_cast<long long>(row.level));
  w.upsert.bind(4, c.after.seq);
  w.upsert.bind(5, static_cast<long long>(row.verified ? 1 : 0));
  w.upsert.step();
  return c;
}

// Inside the transaction: appends the journal's lines not held yet; false on a gap (refused).
bool SqliteStore::appendJournal(const std::string& id, const JournalLines& j, Play& play,
                                PlayWritten& out) {
  Writer& w = *writer_;
  // `at` is the index of the post's first line, counted from 0, and `play.lines` the number held,
  // which is also the index of the next line wanted. With 10 held, a post starting at 12 would
  // leave out 10 and 11.
  if (j.at > play.lines) {
    out.journalGap = true;
    return false;
  }
  std::uint64_t count = j.count();
  if (j.at + count <= play.lines) return true;  // held already
  // Drops the overlap with what is held. With 10 lines held, a post of 5 lines at 8 skips 2 and
  // stores a piece with first 10 and count 3, making 13 held. Stored pieces therefore neither
  // overlap nor leave holes, on which the trimming and replayJob rely.
  std::uint64_t skip = play.lines - j.at;
  {
    Resetter r{w.chunk};
    w.chunk.bind(1, id);
    w.chunk.bind(2, static_cast<long long>(play.lines));
    w.chunk.bind(3, static_cast<long long>(count - skip));
    w.chunk.bind(4, dropLines(j.text, skip));
    w.chunk.step();
  }
  play.lines = j.at + count;
  Resetter r{w.lines};
  w.lines.bind(1, id);
  w.lines.bind(2, static_cast<long long>(play.lines));
  w.lines.step();
  out.journalAt = play.lines;
  return true;
}

// The deal and the play's `last_deal` are written in the same transaction, so the number the next
// deal is checked against cannot drift from the deals stored. The caller has already checked that
// `d.seq` is next in turn.
void SqliteStore::storeDeal(const std::string& id, const StoredDeal& d) {
  Writer& w = *writer_;
  {
    Resetter r{w.deal};
    w.deal.bind(1, id);
    w.deal.bind(2, static_cast<long long>(d.seq));
    w.deal.bind(3, d.kind);
    w.deal.bind(4, d.commitment);
    w.deal.bind(5, valuesText(d.values));
    w.deal.bind(6, d.atMs);
    w.deal.step();
  }
  Resetter r{w.lastDeal};
  w.lastDeal.bind(1, id);
  w.lastDeal.bind(2, static_cast<long long>(d.seq));
  w.lastDeal.step();
}

// Inside the group's transaction: stores the post when its sender may make it (see ScoreStore),
// noting what became of it in `out`; returns its change to the ranks, if any.
std::optional<SqliteStore::Change> SqliteStore::commitPlay(const PlayPost& p, long long& sequence,
                                                           PlayWritten& out) {
  Writer& w = *writer_;
  const std::string& id = p.row.deviceId;
  const bool score = p.kind == PlayPost::Kind::Score;
  // A score that comes already marked verified skips the ownership check and the wait for a
  // replay, and goes straight into the verified list.
  const bool fromServer = score && p.row.verified;
  std::optional<Change::Entry> before = score ? rowBefore(id) : std::nullopt;
  std::optional<std::string> owner;
  Play play;
  bool played = false;  // the device has its play's row
  {
    Resetter r{w.owner};
    w.owner.bind(1, id);
    if (w.owner.step()) {
      sqlite3_stmt* o = w.owner.get();
      owner = columnText(o, 0);
      // For a registered device without a play the LEFT JOIN gives NULLs, which SQLite reads as 0:
      // no lines, no deals, nothing pending, and `played` false.
      play.lines = static_cast<std::uint64_t>(sqlite3_column_int64(o, 1));
      play.lastDeal = static_cast<std::uint64_t>(sqlite3_column_int64(o, 2));
      play.unverified = sqlite3_column_int(o, 3) != 0;
      play.pending = sqlite3_column_int(o, 4) != 0;
      played = sqlite3_column_int(o, 5) != 0;
    }
  }
  if (!fromServer) {
    // A registered device must show its token's hash. An unregistered one may post scores only,
    // without a token, and not over a verified row; its deals and journals are refused.
    bool allowed = owner ? sameHash(*owner, p.tokenHash)
                         : score && p.tokenHash.empty() && !(before && before->verified);
    if (!allowed) return std::nullopt;
  }
  if (owner && !played) addPlay(id);
  // Set before the refusals below, so that a sender turned down for a gap or a deal out of turn
  // still learns how many lines are held.
  out.journalAt = play.lines;
  // Checked before the journal is appended, so a deal out of turn stores none of the lines it
  // brought. After deal 6 only deal 7 is taken; 6 again or 8 is refused.
  if (p.kind == PlayPost::Kind::Deal && p.deal.seq != play.lastDeal + 1) {
    out.dealOutOfTurn = true;
    return std::nullopt;
  }
  if (owner && p.journal && !appendJournal(id, *p.journal, play, out)) return std::nullopt;
  out.result = PostResult::Stored;
  if (p.kind == PlayPost::Kind::Journal) return std::nullopt;
  if (p.kind == PlayPost::Kind::Deal) {
    storeDeal(id, p.deal);
    return std::nullopt;
  }
  // `play.lines` already includes the journal sent with this post, so the replay covers the lines
  // that led to the score. A newer score replaces the pending one. Once a replay has failed,
  // nothing is queued any more and scores go directly to the unverified list.
  if (owner && !fromServer && !play.unverified) {
    // The score waits for the replay of the play up to here; a verified row keeps its score.
    Resetter r{w.pending};
    w.pending.bind(1, id);
    w.pending.bind(2, p.row.score);
    w.pending.bind(3, static_cast<long long>(p.row.level));
    w.pending.bind(4, static_cast<long long>(play.lines));
    w.pending.step();
    out.replay = true;
    // Without a verified row the score falls through and shows in the unverified list until the
    // verdict.
    if (before && before->verified) return std::nullopt;
  }
  return storeRow(p.row, before, sequence);
}

// Inside the group's transaction: the replay's verdict on `job` (verified in `state`, or not
// when it is null); returns the row's change to the ranks.
std::optional<SqliteStore::Change> SqliteStore::commitVerdict(const ReplayJob& job,
                                                              const std::string* state,
                                                              long long& sequence,
                                                              PlayWritten& out) {
  Writer& w = *writer_;
  const std::string& id = job.deviceId;
  // A failed replay is final here: no statement sets `unverified` back to 0, so a later verdict
  // for the device changes nothing.
  if (readPlay(id).unverified) return std::nullopt;
  out.result = PostResult::Stored;
  // The row takes the score and level the job was made with, not those of a post that arrived
  // while the replay ran.
  ScoreRow row{id, job.balance, job.level, state != nullptr};
  std::optional<Change::Entry> before = rowBefore(id);
  // Drops the pending score and stores the row as unverified, which moves it out of the verified
  // list if it was there.
  if (!state) {
    Resetter r{w.unverified};
    w.unverified.bind(1, id);
    w.unverified.step();
    return storeRow(row, before, sequence);
  }
  {
    Resetter r{w.verified};
    w.verified.bind(1, id);
    w.verified.bind(2, *state);
    w.verified.bind(3, static_cast<long long>(job.toLine));
    w.verified.bind(4, static_cast<long long>(job.lastDeal));
    w.verified.step();
  }
  // What the replay has passed is no longer needed, but for the last deals (asked again).
  {
    // Only whole pieces go: one with first 110 and count 20 ends at 130, so with `toLine` 120 it
    // stays, and replayJob later passes over its first 10 lines.
    Resetter r{w.trimJournal};
    w.trimJournal.bind(1, id);
    w.trimJournal.bind(2, static_cast<long long>(job.toLine));
    w.trimJournal.step();
  }
  // The numbers are unsigned, so without this check the subtraction would wrap around for a device
  // with few deals and the bound would be meaningless.
  if (job.lastDeal > kKeptVerifiedDeals) {
    Resetter r{w.trimDeals};
    w.trimDeals.bind(1, id);
    w.trimDeals.bind(2, static_cast<long long>(job.lastDeal - kKeptVerifiedDeals));
    w.trimDeals.step();
  }
  // Read again after the update, to see whether a later score is still pending.
  out.replay = readPlay(id).pending;
  return storeRow(row, before, sequence);
}

// Moves the committed posts in the ranks.
void SqliteStore::applyRanks(const std::vector<Change>& changes) {
  // Taken exclusively once for the whole group, so readers see either none or all of its changes.
  // A group without changes does not disturb them.
  if (!changes.empty()) {
    std::unique_lock lock(ranksMutex_);
    for (const Change& c : changes) {
      // The old entry is removed by the very score and number it was added with, from the list it
      // was in, which may differ from the new one.
      if (c.before) ranks_[list(c.before->verified)].remove(c.before->score, c.before->seq);
      ranks_[list(c.after.verified)].add(c.after.score, c.after.seq);
    }
  }
}

// Past the bound of a list, deletes its bottom rows in a transaction of their own, then drops
// them from the ranks; a failure leaves them for the next group.
void SqliteStore::pruneBottom() {
  std::vector<std::pair<double, long long>> victims[2];
  {
    std::shared_lock lock(ranksMutex_);
    bool any = false;
    for (int l = 0; l < 2; ++l) {
      auto size = static_cast<std::size_t>(ranks_[l].size());
      // With a bound of 1000 and 1003 rows, the lowest 3 are taken. Each list is measured by
      // itself.
      if (size > maxRows_) victims[l] = ranks_[l].lowest(size - maxRows_);
      any = any || !victims[l].empty();
    }
    if (!any) return;
  }
  Writer& w = *writer_;
  try {
    {
      Resetter r{w.begin};
      w.begin.step();
    }
    for (int l = 0; l < 2; ++l) {
      // Score and sequence number together pick out the row within its list; the ranks know no
      // device IDs.
      for (const auto& [score, seq] : victims[l]) {
        Resetter r{w.prune};
        w.prune.bind(1, score);
        w.prune.bind(2, seq);
        w.prune.bind(3, static_cast<long long>(l == 0 ? 1 : 0));
        w.prune.step();
      }
    }
    Resetter r{w.commit};
    w.commit.step();
  } catch (const std::exception& e) {
    if (!sqlite3_get_autocommit(w.conn.db))
      sqlite3_exec(w.conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
    std::fprintf(stderr, "slots-server: pruning the board's bottom rows failed: %s\n", e.what());
    return;
  }
  // The shared lock was released during the transaction, so that reads of the ranks went on. The
  // victims are still there to remove, because applyRanks runs on this same thread.
  std::unique_lock lock(ranksMutex_);
  for (int l = 0; l < 2; ++l)
    for (const auto& [score, seq] : victims[l]) ranks_[l].remove(score, seq);
}

// Answers each post of the group with the transaction's error, or its result.
void SqliteStore::answerGroup(std::vector<Pending>& group, const std::vector<PlayWritten>& results,
                              const std::exception_ptr& error) {
  for (std::size_t i = 0; i < group.size(); ++i) {
    try {
      group[i].done(error, error ? PlayWritten{} : results[i]);
    } catch (...) {
      // An answer that cannot be sent changes nothing stored.
    }
  }
}

// Wakes when the WAL has grown, and otherwise each second, so that a small WAL is copied too.
// `stopping_` belongs to queueMutex_, which is taken here inside checkpointMutex_; code that needs
// both must keep this order. On stopping it leaves without a last copy, which closing the
// connections takes care of.
void SqliteStore::checkpointLoop() {
  for (;;) {
    bool stop;
    {
      std::unique_lock lock(checkpointMutex_);
      checkpointWanted_.wait_for(lock, std::chrono::seconds(1), [&] { return walGrew_; });
      walGrew_ = false;
      std::lock_guard q(queueMutex_);
      stop = stopping_;
    }
    if (stop) return;
    // PASSIVE: copies what no reader still needs, never waits for the writer or readers.
    int rc = sqlite3_wal_checkpoint_v2(writer_->checkpointer->db, nullptr,
                                       SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // BUSY only means that another connection is in the way; the next round tries again.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
      std::fprintf(stderr, "slots-server: checkpoint of %s failed: %s\n", path_.c_str(),
                   sqlite3_errmsg(writer_->checkpointer->db));
  }
}

// Takes an idle reader or opens another, so the pool grows to the highest number of calls that ran
// at once and stays there until the store closes. Opening happens outside the lock, so it does not
// hold up calls that find a reader idle.
std::unique_ptr<SqliteStore::Reader> SqliteStore::takeReader() {
  {
    std::lock_guard lock(readersMutex_);
    if (!readers_.empty()) {
      auto r = std::move(readers_.back());
      readers_.pop_back();
      return r;
    }
  }
  sqlite3* db = openConnection(path_, false);
  try {
    exec(db, "PRAGMA query_only=1");
    return std::make_unique<Reader>(db);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
}

void SqliteStore::giveBack(std::unique_ptr<Reader> r) {
  if (!r) return;
  std::lock_guard lock(readersMutex_);
  readers_.push_back(std::move(r));
}

std::optional<std::string> SqliteStore::deviceTokenHash(std::string_view deviceId) {
  ReaderLease reader(*this);
  Statement& s = reader->owner;
  Resetter r{s};
  s.bind(1, deviceId);
  if (!s.step()) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
}

namespace {

// Expects the column order that the reader's `lastDeals` and `deals` share. Malformed values
// throw, so that a damaged deal is not passed on as an empty one.
StoredDeal readDeal(sqlite3_stmt* s) {
  StoredDeal d;
  d.seq = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
  d.kind = columnText(s, 1).value_or("");
  d.commitment = columnText(s, 2).value_or("");
  auto values = parseValues(columnText(s, 3).value_or(""));
  if (!values)
    throw std::runtime_error("sqlite: the values of a stored deal are malformed (deal " +
                             std::to_string(d.seq) + ")");
  d.values = std::move(*values);
  d.atMs = sqlite3_column_int64(s, 4);
  return d;
}

}  // namespace

std::vector<StoredDeal> SqliteStore::lastDeals(std::string_view deviceId, std::size_t count) {
  ReaderLease reader(*this);
  Statement& s = reader->lastDeals;
  Resetter r{s};
  s.bind(1, deviceId);
  s.bind(2, static_cast<long long>(count));
  std::vector<StoredDeal> out;
  while (s.step()) out.push_back(readDeal(s.get()));
  // The query takes the newest first so that LIMIT keeps the last ones. Of deals 1 to 9 with
  // `count` 3 it yields 9, 8, 7, which are returned as 7, 8, 9.
  std::reverse(out.begin(), out.end());
  return out;
}

std::optional<ReplayJob> SqliteStore::replayJob(std::string_view deviceId) {
  ReaderLease reader(*this);
  ReplayJob job;
  job.deviceId = std::string(deviceId);
  {
    Statement& s = reader->play;
    Resetter r{s};
    s.bind(1, deviceId);
    if (!s.step()) return std::nullopt;
    job.state = columnText(s.get(), 0).value_or("");
    job.fromLine = static_cast<std::uint64_t>(sqlite3_column_int64(s.get(), 1));
    job.afterDeal = static_cast<std::uint64_t>(sqlite3_column_int64(s.get(), 2));
    job.balance = sqlite3_column_double(s.get(), 3);
    job.level = sqlite3_column_int(s.get(), 4);
    job.toLine = static_cast<std::uint64_t>(sqlite3_column_int64(s.get(), 5));
    job.lastDeal = static_cast<std::uint64_t>(sqlite3_column_int64(s.get(), 6));
  }
  {
    Statement& s = reader->journal;
    Resetter r{s};
    s.bind(1, deviceId);
    s.bind(2, static_cast<long long>(job.fromLine));
    s.bind(3, static_cast<long long>(job.toLine));
    std::uint64_t taken = 0;
    // The query returns each piece that overlaps the range, so the first and last may reach beyond
    // it; the bounds go along with every piece for that reason.
    while (s.step())
      appendLines(job.journal, taken, static_cast<std::uint64_t>(sqlite3_column_int64(s.get(), 0)),
                  columnText(s.get(), 2).value_or(""), job.fromLine, job.toLine);
  }
  Statement& s = reader->deals;
  Resetter r{s};
  s.bind(1, deviceId);
  s.bind(2, static_cast<long long>(job.afterDeal));
  s.bind(3, static_cast<long long>(job.lastDeal));
  while (s.step()) job.deals.push_back(readDeal(s.get()));
  return job;
}

std::vector<std::string> SqliteStore::pendingReplays(std::size_t limit) {
  ReaderLease reader(*this);
  Statement& s = reader->pending;
  Resetter r{s};
  s.bind(1, static_cast<long long>(limit));
  std::vector<std::string> out;
  while (s.step()) out.push_back(columnText(s.get(), 0).value_or(""));
  return out;
}

std::vector<RankedRow> SqliteStore::top(Board board, std::size_t limit) {
  ReaderLease reader(*this);
  Statement& s = reader->top;
  Resetter r{s};
  s.bind(1, static_cast<long long>(limit));
  s.bind(2, static_cast<long long>(board == Board::Verified ? 1 : 0));
  std::vector<RankedRow> out;
  while (s.step()) {
    RankedRow rr{static_cast<long>(out.size()) + 1, readRow(s.get())};
    // Equal scores share the rank of the first of them: 900, 800, 800, 700 rank 1, 2, 2, 4. This
    // agrees with rankOf, which counts the higher scores.
    if (!out.empty() && out.back().row.score == rr.row.score) rr.rank = out.back().rank;
    out.push_back(std::move(rr));
  }
  return out;
}

std::optional<RankedRow> SqliteStore::find(std::string_view deviceId) {
  std::optional<ScoreRow> row;
  {
    // The inner scope gives the reader back before rankOf waits for the ranks' lock.
    ReaderLease reader(*this);
    Statement& s = reader->find;
    Resetter r{s};
    s.bind(1, deviceId);
    if (s.step()) row = readRow(s.get());
  }
  if (!row) return std::nullopt;
  long rank = rankOf(row->score);
  return RankedRow{rank, std::move(*row)};
}

long SqliteStore::rankOf(double score) {
  std::shared_lock lock(ranksMutex_);
  // Index 0 is the verified list, so for an unverified row `find` reports the place its score
  // would take among the verified ones. A score above them all gets rank 1.
  return ranks_[0].higherThan(score) + 1;
}

long SqliteStore::count(Board board) {
  std::shared_lock lock(ranksMutex_);
  return ranks_[board == Board::Verified ? 0 : 1].size();
}

}  // namespace slots_server
