#include "services/leaderboard.h"

#include <cstdio>

#include "platform/format.h"
#include "platform/runtime.h"
#include "services/config.h"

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

void submitScore(platform::Runtime& rt, double balance, double levelNumber, const std::string& deviceId,
                 std::function<void()> answered) {
  std::string level = platform::formatPlain(levelNumber);
  platform::FormFields fields = {
      {"status", "postScore"},
      {"deviceID", deviceId},
      {"score", platform::formatPlain(balance)},
      {"userData", "{\"levelNumber\": " + level + "}"},
  };
  rt.postForm(config().leaderboardBase + "/post/vantoric/score/", fields,
              [answered = std::move(answered)](bool) {
                if (answered) answered();
              });
}

std::string leaderboardPageUrl(double balance, const std::string& deviceId) {
  return config().leaderboardBase + "/get/vantoric/webviewleaderboard/alltime/" +
         platform::formatPlain(balance) + "/" + urlEncode(deviceId);
}

}  // namespace services
