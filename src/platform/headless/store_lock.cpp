/*
 * Takes a non-blocking flock on the lock file at construction and keeps the descriptor open until
 * destruction. The process id written into the file serves only the message a refused game gets.
 */
#include "platform/headless/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

StoreLock::StoreLock(const std::string& dir) {
  const std::string path = dir + "/" + fileName;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0)
    throw std::runtime_error("cannot lock the store folder " + dir + ": " + std::strerror(errno));
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since pread and close may overwrite errno before it is tested.
    const int err = errno;
    char holder[32] = {};
    const ssize_t n = ::pread(fd_, holder, sizeof holder - 1, 0);
    ::close(fd_);
    fd_ = -1;
    if (err != EWOULDBLOCK)
      throw std::runtime_error("cannot lock the store folder " + dir + ": " + std::strerror(err));
    std::string who = n > 0 ? std::string(holder, static_cast<size_t>(n)) : "";
    while (!who.empty() && (who.back() == '\n' || who.back() == ' ')) who.pop_back();
    throw StoreInUse("the store folder " + dir + " is in use by another game" +
                     (who.empty() ? "" : " (process " + who + ")") +
                     "; close that one first or give this one another folder");
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied only once the lock is held, so a refused game leaves the holder's id readable; if this
  // fails, the lock still stands.
  if (::ftruncate(fd_, 0) == 0) {
    [[maybe_unused]] ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
  }
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

}  // namespace platform
