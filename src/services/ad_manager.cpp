#include "services/ad_manager.h"

#include "platform/runtime.h"
#include "services/config.h"

namespace services {

const std::string& AdManager::interstitialUnit() const {
  return selectedPerson == 1 ? config().interstitialUnit1 : config().interstitialUnit2;
}

const std::string& AdManager::rewardedUnit() const {
  return selectedPerson == 1 ? config().rewardedUnit1 : config().rewardedUnit2;
}

void AdManager::meOnStage() {
  selectedPerson = rt_.random.next() * 10 > 5 ? 1 : 2;
  auto& dev = rt_.device();
  if (dev.adsSupported()) dev.adsInitialise(interstitialUnit());
  dev.loadRewardedVideo(rewardedUnit());
  rt_.notices.ad = [this](const std::string& n) { onNotice(n); };
  loadInterAds();
}

void AdManager::loadInterAds() { rt_.device().loadInterstitial(interstitialUnit()); }

void AdManager::showInterAds() {
  rt_.device().showInterstitial();
  interIsShown = true;
  dismissSubscribed_ = true;  // one subscription, however often this is asked
}

void AdManager::showVideo(double before, double after) {
  valueBeforeView = before;
  valueAfterView = after;
  // No video to show (none loaded yet, or the client is not supported here): no outcome will
  // come, so the player is told at once.
  if (!rt_.device().adsSupported() || !rt_.device().showRewardedVideo(rewardedUnit()))
    outcomes_.noVideo();
}

void AdManager::onNotice(const std::string& n) {
  if (n == "dismissed") {
    if (dismissSubscribed_) onInterDismissed();
  } else if (n == "started") {
    admobRewarded = false;
  } else if (n == "rewarded") {
    admobRewarded = true;
  } else if (n == "closed") {
    onRewardedVideoClosed();
  }
}

void AdManager::onInterDismissed() {
  loadInterAds();
  interIsShown = false;
}

void AdManager::onRewardedVideoClosed() {
  rt_.device().loadRewardedVideo(rewardedUnit());
  outcomes_.videoFinished(admobRewarded ? valueAfterView : valueBeforeView);
}

}  // namespace services
