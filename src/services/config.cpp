/*
 * Overlays the built-in defaults with a JSON object's text values, in one configuration object
 * shared by all callers.
 */
#include "services/config.h"

namespace services {

void GameConfig::apply(const platform::Json& o) {
  auto take = [&](const char* key, std::string& field) {
    if (o[key].isString()) field = o[key].asString();
  };
  take("interstitialUnit1", interstitialUnit1);
  take("rewardedUnit1", rewardedUnit1);
  take("interstitialUnit2", interstitialUnit2);
  take("rewardedUnit2", rewardedUnit2);
  take("leaderboardBase", leaderboardBase);
  take("storePage", storePage);
  take("facebookAppId", facebookAppId);
  while (!leaderboardBase.empty() && leaderboardBase.back() == '/') leaderboardBase.pop_back();
}

// Built on the first call; callers get a reference, so a later apply shows everywhere.
GameConfig& config() {
  static GameConfig c;
  return c;
}

}  // namespace services
