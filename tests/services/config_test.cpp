// The deployment's configuration: each key of the JSON object replaces its own default, and
// nothing else does.
#include <gtest/gtest.h>

#include <string>

#include "platform/json.h"
#include "services/config.h"

using services::GameConfig;

// Each key is applied alone to a fresh config and every listed field is then checked, so a key
// wired to the wrong field fails on both fields.
TEST(GameConfig, EachTextKeyReplacesItsOwnDefaultOnly) {
  struct Case {
    const char* key;
    // A pointer to member lets one loop read whichever field the row names.
    std::string GameConfig::*field;
  };
  const Case cases[] = {
      {"interstitialUnit1", &GameConfig::interstitialUnit1},
      {"rewardedUnit1", &GameConfig::rewardedUnit1},
      {"interstitialUnit2", &GameConfig::interstitialUnit2},
      {"rewardedUnit2", &GameConfig::rewardedUnit2},
      {"leaderboardBase", &GameConfig::leaderboardBase},
      {"storePage", &GameConfig::storePage},
      {"facebookAppId", &GameConfig::facebookAppId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    GameConfig config;
    const GameConfig defaults;
    config.apply(*platform::Json::parse(std::string("{\"") + c.key + "\": \"set\"}"));
    // For the "storePage" row, storePage must read "set" and the other six must still equal their
    // defaults.
    for (const auto& other : cases)
      EXPECT_EQ(config.*other.field, other.field == c.field ? "set" : defaults.*other.field)
          << other.key;
    // A value that is not a text keeps the default.
    GameConfig untouched;
    untouched.apply(*platform::Json::parse(std::string("{\"") + c.key + "\": 5}"));
    EXPECT_EQ(untouched.*c.field, defaults.*c.field);
  }
}

TEST(GameConfig, TheLeaderboardBaseLosesItsTrailingSlashes) {
  GameConfig config;
  // Two slashes, so that stripping just one would fail; the "//" after the scheme must stay.
  config.apply(*platform::Json::parse(R"({"leaderboardBase": "https://scores.example.com//"})"));
  EXPECT_EQ(config.leaderboardBase, "https://scores.example.com");
}
