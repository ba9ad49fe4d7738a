/*
 * Limits posts with one token bucket per key, kept in a list ordered by use and found through a
 * map of list iterators. Tokens are refilled from the elapsed time at each take, without a timer,
 * and one mutex guards both containers.
 */
#include "post_limits.h"

#include <algorithm>
#include <cmath>

namespace slots_server {

TokenBuckets::TokenBuckets(RateLimit limit, std::size_t maxKeys)
    : limit_(limit), maxKeys_(std::max<std::size_t>(1, maxKeys)) {}

TokenBuckets::Clock::duration TokenBuckets::take(std::string_view key, Clock::time_point now) {
  if (limit_.perSecond <= 0) return Clock::duration::zero();
  std::lock_guard lock(mutex_);
  auto found = byKey_.find(key);
  if (found == byKey_.end()) {
    if (recent_.size() >= maxKeys_) {
      // The map's key is a view of the list node's string, so the entry must go before the node.
      byKey_.erase(recent_.back().key);
      recent_.pop_back();
    }
    recent_.push_front({std::string(key), limit_.burst, now});
    // Keyed by the stored string, since the caller's view may not last.
    found = byKey_.emplace(recent_.front().key, recent_.begin()).first;
  } else {
    recent_.splice(recent_.begin(), recent_, found->second);
  }
  Bucket& b = *found->second;
  if (now > b.at) {
    double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(limit_.burst, b.tokens + seconds * limit_.perSecond);
    b.at = now;
  }
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return Clock::duration::zero();
  }
  auto wait = std::chrono::duration<double>((1 - b.tokens) / limit_.perSecond);
  // At least one tick, since zero means granted. With 0.5 tokens at 2 a second, the wait is 0.25
  // s.
  return std::max<Clock::duration>(std::chrono::duration_cast<Clock::duration>(wait),
                                   Clock::duration(1));
}

std::size_t TokenBuckets::size() const {
  std::lock_guard lock(mutex_);
  return recent_.size();
}

}  // namespace slots_server
