#pragma once
#include <string>

#include "platform/json.h"

namespace services {

// Configuration values of the app, not logic. Each has its default beside it; a deployment
// overrides them from a JSON object with the same keys (the web page's config.json, the driver's
// --config file).
struct GameConfig {
  // The two ad accounts; each run uses one of them.
  std::string interstitialUnit1 = "ca-app-pub-3940256099942544/1033173712";
  std::string rewardedUnit1 = "ca-app-pub-3940256099942544/5224354917";
  std::string interstitialUnit2 = "ca-app-pub-3940256099942544/1033173712";
  std::string rewardedUnit2 = "ca-app-pub-3940256099942544/5224354917";
  // Base address of the leaderboard server (no trailing slash).
  std::string leaderboardBase = "http://127.0.0.1:8080";
  // The app's page in the store, opened by the rate prompt's review button.
  std::string storePage = "https://play.google.com/store/apps/details?id=com.quellomar.casino";
  // The app's id at the social network, given to its client where the device has one.
  std::string facebookAppId = "104729361852847";

  // Keys that are present and are texts replace the defaults; others are ignored.
  void apply(const platform::Json& overrides);
};

GameConfig& config();

}  // namespace services
