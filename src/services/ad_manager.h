#pragma once
#include <functional>
#include <string>

namespace platform {
class Runtime;
}

namespace services {

// The one link to the ad network client: picks the run's ad account, keeps an interstitial
// loaded, shows it when asked, and runs the rewarded video, reporting its outcome to its owner.
class AdManager {
 public:
  // What the owner hears of a rewarded video.
  struct Outcomes {
    std::function<void()> noVideo;                    // none can be shown now; no outcome follows
    std::function<void(double value)> videoFinished;  // closed: the value it earned
  };

  AdManager(platform::Runtime& rt, Outcomes outcomes) : outcomes_(std::move(outcomes)), rt_(rt) {}

  int selectedPerson = 0;  // 1 or 2
  double valueBeforeView = 0, valueAfterView = 0;
  bool admobRewarded = false;
  bool interIsShown = false;

  void meOnStage();
  void loadInterAds();
  void showInterAds();
  void showVideo(double before, double after);
  // A notice of the ad network client: dismissed, started, rewarded, closed.
  void onNotice(const std::string& notice);

  const std::string& interstitialUnit() const;
  const std::string& rewardedUnit() const;

 private:
  void onInterDismissed();
  void onRewardedVideoClosed();
  Outcomes outcomes_;
  platform::Runtime& rt_;
  bool dismissSubscribed_ = false;
};

}  // namespace services
