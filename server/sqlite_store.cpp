#include "sqlite_store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace slots_server {

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error("sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// A prepared statement, reset and unbound after every use.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      fail(db, std::string("preparing ") + sql);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() { return stmt_; }
  void bind(int i, std::string_view text) {
    check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  }
  void bind(int i, double v) { check(sqlite3_bind_double(stmt_, i, v)); }
  void bind(int i, long long v) { check(sqlite3_bind_int64(stmt_, i, v)); }
  // True while a row is available.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
  }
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

struct Resetter {
  Statement& s;
  ~Resetter() { s.reset(); }
};

ScoreRow readRow(sqlite3_stmt* s) {
  ScoreRow r;
  const unsigned char* id = sqlite3_column_text(s, 0);
  r.deviceId.assign(id ? reinterpret_cast<const char*>(id) : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
  r.score = sqlite3_column_double(s, 1);
  r.level = sqlite3_column_int(s, 2);
  return r;
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw std::runtime_error(std::string("sqlite: ") + sql + ": " + msg);
  }
}

}  // namespace

struct SqliteStore::Statements {
  explicit Statements(sqlite3* db)
      // A post that repeats the stored score keeps its place among equal scores.
      : upsert(db,
               "INSERT INTO scores(device_id, score, level, seq) VALUES(?1, ?2, ?3, ?4) "
               "ON CONFLICT(device_id) DO UPDATE SET "
               "seq = CASE WHEN score = excluded.score THEN seq ELSE excluded.seq END, "
               "score = excluded.score, level = excluded.level"),
        top(db, "SELECT device_id, score, level FROM scores ORDER BY score DESC, seq ASC LIMIT ?1"),
        find(db, "SELECT device_id, score, level FROM scores WHERE device_id = ?1"),
        higher(db, "SELECT COUNT(*) FROM scores WHERE score > ?1"),
        count(db, "SELECT COUNT(*) FROM scores"),
        maxSeq(db, "SELECT COALESCE(MAX(seq), 0) FROM scores") {}
  Statement upsert, top, find, higher, count, maxSeq;
};

SqliteStore::SqliteStore(const std::string& path) {
  int rc = sqlite3_open_v2(path.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open the score database " + path + ": " + msg);
  }
  try {
    sqlite3_busy_timeout(db_, 2000);
    // WAL with synchronous=NORMAL: a post costs no fsync; a power cut may lose the last posts,
    // never the file.
    exec(db_, "PRAGMA journal_mode=WAL");
    exec(db_, "PRAGMA synchronous=NORMAL");
    exec(db_,
         "CREATE TABLE IF NOT EXISTS scores("
         " device_id TEXT PRIMARY KEY NOT NULL,"
         " score REAL NOT NULL,"
         " level INTEGER NOT NULL,"
         " seq INTEGER NOT NULL)");
    exec(db_, "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(score DESC, seq ASC)");
    st_ = std::make_unique<Statements>(db_);
    Resetter r{st_->maxSeq};
    st_->maxSeq.step();
    sequence_ = sqlite3_column_int64(st_->maxSeq.get(), 0);
  } catch (...) {
    st_.reset();
    sqlite3_close(db_);
    throw;
  }
}

SqliteStore::~SqliteStore() {
  st_.reset();  // statements before the connection
  sqlite3_close(db_);
}

void SqliteStore::put(const ScoreRow& row) {
  std::lock_guard lock(mutex_);
  Statement& s = st_->upsert;
  Resetter r{s};
  s.bind(1, row.deviceId);
  s.bind(2, row.score);
  s.bind(3, static_cast<long long>(row.level));
  s.bind(4, ++sequence_);
  s.step();
}

std::vector<RankedRow> SqliteStore::top(std::size_t limit) {
  std::lock_guard lock(mutex_);
  Statement& s = st_->top;
  Resetter r{s};
  s.bind(1, static_cast<long long>(limit));
  std::vector<RankedRow> out;
  while (s.step()) {
    RankedRow rr{static_cast<long>(out.size()) + 1, readRow(s.get())};
    if (!out.empty() && out.back().row.score == rr.row.score) rr.rank = out.back().rank;
    out.push_back(std::move(rr));
  }
  return out;
}

long SqliteStore::rankOfLocked(double score) {
  Statement& s = st_->higher;
  Resetter r{s};
  s.bind(1, score);
  s.step();
  return static_cast<long>(sqlite3_column_int64(s.get(), 0)) + 1;
}

std::optional<RankedRow> SqliteStore::find(std::string_view deviceId) {
  std::lock_guard lock(mutex_);
  Statement& s = st_->find;
  std::optional<ScoreRow> row;
  {
    Resetter r{s};
    s.bind(1, deviceId);
    if (s.step()) row = readRow(s.get());
  }
  if (!row) return std::nullopt;
  long rank = rankOfLocked(row->score);
  return RankedRow{rank, std::move(*row)};
}

long SqliteStore::rankOf(double score) {
  std::lock_guard lock(mutex_);
  return rankOfLocked(score);
}

long SqliteStore::count() {
  std::lock_guard lock(mutex_);
  Statement& s = st_->count;
  Resetter r{s};
  s.step();
  return static_cast<long>(sqlite3_column_int64(s.get(), 0));
}

}  // namespace slots_server
