// How often scores may be posted: a token bucket per device id and one per client address.
// Each bucket holds `burst` posts and refills at `perSecond`; a post finding its bucket empty is
// refused with the wait until the next token. The buckets kept are bounded: past `maxKeys` the
// least recently used goes (a bucket unused that long has mostly refilled anyway).
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace slots_server {

struct RateLimit {
  double perSecond = 0;  // 0: no limit
  double burst = 1;
};

class TokenBuckets {
 public:
  using Clock = std::chrono::steady_clock;
  TokenBuckets(RateLimit limit, std::size_t maxKeys);

  // Takes one token from `key`'s bucket: zero when there was one, else how long until there is.
  Clock::duration take(std::string_view key, Clock::time_point now = Clock::now());
  std::size_t size() const;

 private:
  struct Bucket {
    std::string key;
    double tokens;
    Clock::time_point at;  // when `tokens` was counted
  };
  const RateLimit limit_;
  const std::size_t maxKeys_;
  mutable std::mutex mutex_;
  std::list<Bucket> recent_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Bucket>::iterator> byKey_;
};

struct PostLimitOptions {
  RateLimit perDevice{2, 10};     // a player's posts come a few a minute; bursts on a fast run
  RateLimit perAddress{10, 100};  // several players behind one address (a household, a NAT)
  std::size_t maxDevices = 32768;
  std::size_t maxAddresses = 32768;
};

class PostLimits {
 public:
  explicit PostLimits(const PostLimitOptions& o)
      : devices_(o.perDevice, o.maxDevices), addresses_(o.perAddress, o.maxAddresses) {}
  // Zero when the post may go, else how long the client should wait. A device over its own
  // limit takes nothing from its address's bucket, so it holds up no one else there.
  TokenBuckets::Clock::duration take(std::string_view address, std::string_view deviceId) {
    auto now = TokenBuckets::Clock::now();
    auto wait = devices_.take(deviceId, now);
    return wait.count() > 0 ? wait : addresses_.take(address, now);
  }

 private:
  TokenBuckets devices_, addresses_;
};

}  // namespace slots_server
