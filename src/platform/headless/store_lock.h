#pragma once
#include <stdexcept>
#include <string>

namespace platform {

// Refused: another game holds the store folder.
struct StoreInUse : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One game per store folder: an exclusive lock on the folder's lock file, held while this lives.
// The system drops the lock with the process that held it, so a game that was killed locks
// nobody out; the file itself only names the last holder's process.
class StoreLock {
 public:
  // Throws StoreInUse when another process (or another lock in this one) holds the folder, and
  // std::runtime_error when the folder cannot be locked at all (it does not exist, say).
  explicit StoreLock(const std::string& dir);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  static constexpr const char* fileName = "store.lock";

 private:
  int fd_ = -1;
};

}  // namespace platform
