#include "services/leaderboard.h"

#include <cstdio>

#include "platform/format.h"
#include "platform/json.h"
#include "platform/runtime.h"
#include "platform/store.h"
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

std::optional<std::string> tokenInAnswer(const std::string& body) {
  auto json = platform::Json::parse(body);
  if (!json || !json->has("token")) return std::nullopt;
  std::string t = json->str("token");
  if (t.size() != 64) return std::nullopt;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  return t;
}

void submitScore(platform::Runtime& rt, double balance, double levelNumber,
                 const std::string& deviceId, const std::string& token,
                 std::function<void(bool)> answered) {
  std::string level = platform::formatPlain(levelNumber);
  platform::FormFields fields = {
      {"status", "postScore"},
      {"deviceID", deviceId},
      {"score", platform::formatPlain(balance)},
      {"userData", "{\"levelNumber\": " + level + "}"},
  };
  platform::FormFields headers;
  if (!token.empty()) headers.emplace_back(deviceTokenHeader, token);
  rt.postForm(
      config().leaderboardBase + "/post/vantoric/score/", fields,
      [answered = std::move(answered)](bool delivered, const std::string&) {
        if (answered) answered(delivered);
      },
      headers);
}

std::string ScorePost::token() const { return profile_.string("deviceToken").value_or(""); }

void ScorePost::send(double balance, double level, const std::string& deviceId,
                     std::function<void()> answered) {
  Score s{balance, level, deviceId};
  if (!rt_.device().online()) {
    *kept_ = s;
    return;
  }
  kept_->reset();
  post(s, std::move(answered));
}

void ScorePost::connectionBack() {
  if (!kept_->has_value() || !rt_.device().online()) return;
  Score s = **kept_;
  kept_->reset();
  post(s, nullptr);
}

void ScorePost::post(const Score& s, std::function<void()> answered) {
  if (!token().empty() || registration_ != Registration::None)
    return submit(s, std::move(answered));
  registration_ = Registration::Asking;
  std::weak_ptr<std::optional<Score>> alive = kept_;
  rt_.postForm(
      config().leaderboardBase + "/post/vantoric/register/", {{"deviceID", s.deviceId}},
      [this, alive, s, answered = std::move(answered)](bool delivered, const std::string& body) {
        auto k = alive.lock();
        if (!k) return;
        // Answered without a token (the id is taken): not asked again this run.
        registration_ = delivered ? Registration::Answered : Registration::None;
        if (auto t = tokenInAnswer(body)) {
          profile_.setString("deviceToken", *t);
          profile_.save();
        }
        if (delivered) return submit(s, answered);
        // Not reached: the score waits with the registration, unless a newer one took its place.
        if (!k->has_value()) *k = s;
        if (answered) answered();
      });
}

void ScorePost::submit(const Score& s, std::function<void()> answered) {
  // A failed post is kept for the connection's return, unless a newer score took its place.
  std::weak_ptr<std::optional<Score>> kept = kept_;
  submitScore(rt_, s.balance, s.level, s.deviceId, token(),
              [kept, s, answered = std::move(answered)](bool delivered) {
                if (auto k = kept.lock(); k && !delivered && !k->has_value()) *k = s;
                if (answered) answered();
              });
}

std::string leaderboardPageUrl(double balance, const std::string& deviceId) {
  return config().leaderboardBase + "/get/vantoric/webviewleaderboard/alltime/" +
         platform::formatPlain(balance) + "/" + urlEncode(deviceId);
}

}  // namespace services
