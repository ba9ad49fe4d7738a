#pragma once
#include <string>

namespace platform {
class Runtime;
}
namespace shell {
class Main;
}

namespace services {

// The one link to the ad network client: picks the run's ad account, keeps an interstitial
// loaded, shows it when asked, and runs the rewarded video, reporting its outcome to the shell.
class AdManager {
 public:
  AdManager(platform::Runtime& rt, shell::Main& main) : prntMain(main), rt_(rt) {}

  shell::Main& prntMain;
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
  platform::Runtime& rt_;
  bool dismissSubscribed_ = false;
};

}  // namespace services
