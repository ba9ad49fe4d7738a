#pragma once
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace platform {

// The one source of uniform reals in [0, 1). mt19937_64's output is fixed by the standard, and the
// real is made from its top 53 bits by hand, so a seed gives the same game in every build.
// Scripted values, when queued, are used first, in order; then the values dealt for the play under
// way (see Dealt), then the generator's own.
class Random {
 public:
  explicit Random(uint64_t seed = 5489u) : gen_(seed) {}
  void seed(uint64_t s) { gen_.seed(s); }
  void queue(const std::vector<double>& values) {
    scripted_.insert(scripted_.end(), values.begin(), values.end());
  }
  size_t queued() const { return scripted_.size(); }
  void clearQueue() { scripted_.clear(); }
  double next();

  // The values the server dealt for one play, used by the draws made while it lives; what the
  // play leaves unused is dropped with it, so that it never reaches another play.
  class Dealt {
   public:
    Dealt(Random& random, const std::vector<double>& values) : random_(random) {
      random_.dealt_.assign(values.begin(), values.end());
    }
    ~Dealt() { random_.dealt_.clear(); }
    Dealt(const Dealt&) = delete;
    Dealt& operator=(const Dealt&) = delete;

   private:
    Random& random_;
  };

 private:
  std::mt19937_64 gen_;
  std::deque<double> scripted_, dealt_;
};

}  // namespace platform
