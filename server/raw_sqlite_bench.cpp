// slots-raw-sqlite-bench FILE SECONDS: the yardstick for the server's posts. One connection
// commits one score row per transaction, as fast as it can, with the store's own settings (WAL,
// synchronous=NORMAL, the same table, index and upsert; SQLite's automatic checkpoint left on,
// as a plain program has it). Prints "commits/s N".
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
  std::fprintf(stderr, "slots-raw-sqlite-bench: %s: %s\n", sql, err ? err : "?");
  sqlite3_free(err);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: slots-raw-sqlite-bench FILE SECONDS\n", stderr);
    return 2;
  }
  double seconds = std::atof(argv[2]);
  sqlite3* db = nullptr;
  if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 1;
  if (!exec(db, "PRAGMA journal_mode=WAL") || !exec(db, "PRAGMA synchronous=NORMAL") ||
      !exec(db,
            "CREATE TABLE IF NOT EXISTS scores(device_id TEXT PRIMARY KEY NOT NULL, score REAL NOT "
            "NULL,"
            " level INTEGER NOT NULL, seq INTEGER NOT NULL)") ||
      !exec(db, "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(score DESC, seq ASC)"))
    return 1;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO scores(device_id, score, level, seq) VALUES(?1, ?2, ?3, ?4) "
      "ON CONFLICT(device_id) DO UPDATE SET score = excluded.score, level = excluded.level,"
      " seq = excluded.seq",
      -1, &st, nullptr);
  auto start = std::chrono::steady_clock::now();
  auto end = start + std::chrono::duration<double>(seconds);
  long long n = 0;
  while (std::chrono::steady_clock::now() < end) {
    ++n;
    std::string id = "BENCH" + std::to_string(n % 10000);
    sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 2, static_cast<double>((n * 7919) % 5000000));
    sqlite3_bind_int(st, 3, static_cast<int>(n % 34));
    sqlite3_bind_int64(st, 4, n);
    if (sqlite3_step(st) != SQLITE_DONE) {
      std::fprintf(stderr, "slots-raw-sqlite-bench: %s\n", sqlite3_errmsg(db));
      return 1;
    }
    sqlite3_reset(st);
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("commits/s %.0f\n", static_cast<double>(n) / took);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return 0;
}
