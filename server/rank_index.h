// The ranks of all stored scores in memory: how many score higher, in O(log n), so that a page
// view counts nothing. Not thread-safe: its owner locks.
#pragma once

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <cstddef>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace slots_server {

class RankIndex {
 public:
  // One entry per row: its score and the sequence number that orders equal scores.
  void add(double score, long long seq) { tree_.insert({score, seq}); }
  void remove(double score, long long seq) { tree_.erase({score, seq}); }
  // How many rows have a score above `score`.
  long higherThan(double score) const {
    return static_cast<long>(tree_.order_of_key({score, std::numeric_limits<long long>::min()}));
  }
  long size() const { return static_cast<long>(tree_.size()); }
  // Up to `n` entries from the bottom of the board: the lowest score first, and among equal
  // scores the earliest post first (a player long gone before one who just arrived).
  std::vector<std::pair<double, long long>> lowest(std::size_t n) const {
    std::vector<std::pair<double, long long>> out;
    auto groupEnd = tree_.end();
    while (out.size() < n && groupEnd != tree_.begin()) {
      auto groupBegin =
          tree_.lower_bound({std::prev(groupEnd)->first, std::numeric_limits<long long>::min()});
      for (auto it = groupBegin; it != groupEnd && out.size() < n; ++it) out.push_back(*it);
      groupEnd = groupBegin;
    }
    return out;
  }
  void clear() { tree_.clear(); }

 private:
  // Best first: the higher score, then the earlier post.
  struct BestFirst {
    bool operator()(const std::pair<double, long long>& a,
                    const std::pair<double, long long>& b) const {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    }
  };
  __gnu_pbds::tree<std::pair<double, long long>, __gnu_pbds::null_type, BestFirst,
                   __gnu_pbds::rb_tree_tag, __gnu_pbds::tree_order_statistics_node_update>
      tree_;
};

}  // namespace slots_server
