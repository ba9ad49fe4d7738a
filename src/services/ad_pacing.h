#pragma once
#include <functional>

namespace services {

// When the shell's natural pauses ask for an interstitial beyond the fixed load/show points: every
// bonus game that opens loads one and every second one that closes shows it; leaderboard closes
// alternate between loading and showing. The counters last for the run and are never saved.
class AdPacing {
 public:
  // `load` and `show` are the ad manager's interstitial requests.
  AdPacing(std::function<void()> load, std::function<void()> show)
      : load_(std::move(load)), show_(std::move(show)) {}

  static constexpr int closesPerInterstitial = 2;  // bonus games closed per interstitial shown

  int mini = 0;            // bonus games closed since the last interstitial this counter showed
  bool leaderAds = false;  // whether the next leaderboard close shows (true) or loads (false)

  // A bonus game opened (false) or closed (true).
  void adForMini(bool gameClosed);
  // The leaderboard was closed.
  void leaderboardClosed();

 private:
  std::function<void()> load_, show_;
};

}  // namespace services
