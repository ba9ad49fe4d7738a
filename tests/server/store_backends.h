// The score stores the tests run against, each on a fresh place of its own: a SQLite file in a
// temporary folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sqlite_store.h"

namespace test_backends {

inline const char* kNames[] = {"sqlite"};

class Backend {
 public:
  virtual ~Backend() = default;
  // A store on this backend's data; called again, the same data.
  virtual std::unique_ptr<slots_server::ScoreStore> open() = 0;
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
  std::unique_ptr<slots_server::ScoreStore> open() override {
    return std::make_unique<slots_server::SqliteStore>((dir_ / "scores.sqlite3").string());
  }

 private:
  std::filesystem::path dir_;
};

// Null when the backend cannot run here.
inline std::unique_ptr<Backend> make(const std::string& name) {
  if (name == "sqlite") return std::make_unique<SqliteBackend>();
  return nullptr;
}

}  // namespace test_backends
