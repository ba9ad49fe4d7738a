#include "services/leaderboard.h"

#include <cstdio>

#include "platform/format.h"
#include "platform/runtime.h"
#include "services/config.h"
#include "shell/player_profile.h"

namespace services {

std::string urlEncode(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

void submitScore(platform::Runtime& rt, const shell::PlayerProfile& profile, std::function<void()> answered) {
  std::string level = platform::formatPlain(profile.levelNumber().value_or(0));
  platform::FormFields fields = {
      {"status", "postScore"},
      {"deviceID", rt.device().testDeviceId()},
      {"score", platform::formatPlain(profile.balanceOr0())},
      {"userData", "{\"levelNumber\": " + level + "}"},
  };
  rt.postForm(config().leaderboardBase + "/post/vantoric/score/", fields,
              [answered = std::move(answered)](bool) {
                if (answered) answered();
              });
}

std::string leaderboardPageUrl(platform::Runtime& rt, const shell::PlayerProfile& profile) {
  return config().leaderboardBase + "/get/vantoric/webviewleaderboard/alltime/" +
         platform::formatPlain(profile.balanceOr0()) + "/" + urlEncode(rt.device().testDeviceId());
}

}  // namespace services
