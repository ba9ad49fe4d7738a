// The score stores the tests run against, each on a fresh place of its own: a SQLite file in a
// temporary folder, a redis-server of its own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "redis_server.h"
#include "redis_store.h"
#include "sqlite_store.h"

namespace test_backends {

inline const char* kNames[] = {"sqlite", "redis"};

class Backend {
 public:
  virtual ~Backend() = default;
  // A store on this backend's data; called again, the same data.
  virtual std::unique_ptr<slots_server::ScoreStore> open(
      std::size_t maxRows = slots_server::kDefaultMaxRows) = 0;
};

class SqliteBackend final : public Backend {
 public:
  SqliteBackend() {
    char tmpl[] = "/tmp/slots-store-test-XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
  }
  ~SqliteBackend() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::unique_ptr<slots_server::ScoreStore> open(std::size_t maxRows) override {
    return std::make_unique<slots_server::SqliteStore>(path(), maxRows);
  }
  std::string path() const { return (dir_ / "scores.sqlite3").string(); }

 private:
  std::filesystem::path dir_;
};

class RedisBackend final : public Backend {
 public:
  bool running() const { return server_.running(); }
  std::unique_ptr<slots_server::ScoreStore> open(std::size_t maxRows) override {
    slots_server::RedisAddress a;
    a.port = server_.port();
    return std::make_unique<slots_server::RedisStore>(a, "slots:", maxRows);
  }
  const test_support::RedisServer& server() const { return server_; }

 private:
  test_support::RedisServer server_;
};

// Null when the backend cannot run here.
inline std::unique_ptr<Backend> make(const std::string& name) {
  if (name == "sqlite") return std::make_unique<SqliteBackend>();
  if (name == "redis") {
    auto r = std::make_unique<RedisBackend>();
    if (r->running()) return r;
  }
  return nullptr;
}

}  // namespace test_backends
