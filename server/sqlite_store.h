// ScoreStore on one SQLite file (WAL journal), the default for a single server instance.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace slots_server {

class SqliteStore final : public ScoreStore {
 public:
  // Opens or creates the database file and its table; throws std::runtime_error naming the
  // file when it cannot. The file's folder must exist.
  explicit SqliteStore(const std::string& path);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  void put(const ScoreRow& row) override;
  std::vector<RankedRow> top(std::size_t limit) override;
  std::optional<RankedRow> find(std::string_view deviceId) override;
  long rankOf(double score) override;
  long count() override;

 private:
  struct Statements;
  long rankOfLocked(double score);

  // One connection shared by the workers: SQLite answers these queries in microseconds, so a
  // mutex costs less than a connection per thread and keeps writes strictly ordered.
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> st_;
  long long sequence_ = 0;  // orders posts: the later post of equal score ranks after
};

}  // namespace slots_server
