/*
 * Posts scores to the leaderboard server and builds the address of its page. ScorePost holds at
 * most one unsent score: send stores it when offline, a failed post puts it back, and
 * connectionBack takes it out and posts it again.
 */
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
      // The buffer fits a percent sign, two hex digits and the terminator; a space becomes %20.
      // The unsigned loop variable keeps bytes above 127 at two digits.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

void submitScore(platform::Runtime& rt, double balance, double levelNumber,
                 const std::string& deviceId, std::function<void(bool)> answered) {
  std::string level = platform::formatPlain(levelNumber);
  platform::FormFields fields = {
      {"status", "postScore"},
      {"deviceID", deviceId},
      {"score", platform::formatPlain(balance)},
      {"userData", "{\"levelNumber\": " + level + "}"},
  };
  rt.postForm(config().leaderboardBase + "/post/vantoric/score/", fields,
              [answered = std::move(answered)](bool delivered) {
                if (answered) answered(delivered);
              });
}

void ScorePost::send(double balance, double level, const std::string& deviceId,
                     std::function<void()> answered) {
  Score s{balance, level, deviceId};
  if (!rt_.device().online()) {
    *kept_ = s;
    return;
  }
  // The score being sent supersedes the kept one, which would otherwise go out later with an older
  // balance.
  kept_->reset();
  post(s, std::move(answered));
}

void ScorePost::connectionBack() {
  if (!kept_->has_value() || !rt_.device().online()) return;
  Score s = **kept_;
  // Emptied before posting, so that a failure finds the slot free and can store the score again.
  kept_->reset();
  post(s, nullptr);
}

void ScorePost::post(const Score& s, std::function<void()> answered) {
  // A failed post is kept for the connection's return, unless a newer score took its place.
  std::weak_ptr<std::optional<Score>> kept = kept_;
  submitScore(rt_, s.balance, s.level, s.deviceId,
              [kept, s, answered = std::move(answered)](bool delivered) {
                // If the ScorePost is gone the lock fails and the score is dropped, but answered
                // still runs.
                if (auto k = kept.lock(); k && !delivered && !k->has_value()) *k = s;
                if (answered) answered();
              });
}

std::string leaderboardPageUrl(double balance, const std::string& deviceId) {
  return config().leaderboardBase + "/get/vantoric/webviewleaderboard/alltime/" +
         platform::formatPlain(balance) + "/" + urlEncode(deviceId);
}

}  // namespace services
