/*
 * Carries the player's balance to the leaderboard server, together with the token that ties a
 * device to its entry. A score enters through send, or through connectionBack when one was kept,
 * and passes through post, which puts a registration in front of submit while there is neither a
 * token nor a registration asked for or answered in this run. At most one unsent score is held in
 * kept_. Callbacks hold that shared slot weakly: once it has expired, the ScorePost is gone and
 * they must not touch its members.
 */
#include "services/leaderboard.h"

#include <cstdio>

#include "platform/format.h"
#include "platform/json.h"
#include "platform/runtime.h"
#include "platform/store.h"
#include "services/config.h"
#include "services/verified_play.h"

namespace services {

std::string urlEncode(const std::string& s) {
  std::string out;
  // The unsigned type matters: a negative char would be undefined input for isalnum and would
  // print as more than two hex digits.
  for (unsigned char c : s) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating null: '/' is 0x2F and
      // becomes "%2F".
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
                 std::function<void(bool, const std::string&)> answered,
                 const platform::FormFields& extra) {
  std::string level = platform::formatPlain(levelNumber);
  platform::FormFields fields = {
      {"status", "postScore"},
      {"deviceID", deviceId},
      {"score", platform::formatPlain(balance)},
      {"userData", "{\"levelNumber\": " + level + "}"},
  };
  fields.insert(fields.end(), extra.begin(), extra.end());
  platform::FormFields headers;
  if (!token.empty()) headers.emplace_back(deviceTokenHeader, token);
  rt.postForm(
      config().leaderboardBase + "/post/vantoric/score/", fields,
      [answered = std::move(answered)](bool delivered, const std::string& body) {
        if (answered) answered(delivered, body);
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
  // Emptied before posting, because a failed post stores its score only in an empty slot; an older
  // score left here would win over this newer one.
  kept_->reset();
  post(s, std::move(answered));
}

void ScorePost::connectionBack() {
  if (!kept_->has_value() || !rt_.device().online()) return;
  // Copied out first, since the reset destroys the kept value.
  Score s = **kept_;
  kept_->reset();
  post(s, nullptr);
}

void ScorePost::registerNow(const std::string& deviceId) {
  // Besides a missing token, this needs the state None, so a call during a registration or after
  // an answered one does nothing.
  if (!token().empty() || registration_ != Registration::None || !rt_.device().online()) return;
  registerThen(deviceId, nullptr);
}

void ScorePost::registerThen(const std::string& deviceId, std::function<void(bool)> next) {
  registration_ = Registration::Asking;
  std::weak_ptr<std::optional<Score>> alive = kept_;
  rt_.postForm(
      config().leaderboardBase + "/post/vantoric/register/", {{"deviceID", deviceId}},
      [this, alive, next = std::move(next)](bool delivered, const std::string& body) {
        // The lock comes before any use of `this`, which may be destroyed by the time the answer
        // arrives.
        auto k = alive.lock();
        if (!k) return;
        // Answered without a token (the id is taken): not asked again this run.
        registration_ = delivered ? Registration::Answered : Registration::None;
        if (auto t = tokenInAnswer(body)) {
          profile_.setString("deviceToken", *t);
          profile_.save();
        }
        // Runs after the token is stored, so a submit started from here already reads the new one.
        if (next) next(delivered);
      },
      {},
      // The token is a secret: the journal says only that one came.
      [](int id, bool, const std::string& body) {
        return tokenInAnswer(body) ? "registered " + std::to_string(id) : std::string();
      });
}

void ScorePost::post(const Score& s, std::function<void()> answered) {
  // A failed registration returns the state to None, so the next score tries to register again; an
  // answered one without a token lets scores go out without the header.
  if (!token().empty() || registration_ != Registration::None)
    return submit(s, std::move(answered));
  std::weak_ptr<std::optional<Score>> alive = kept_;
  registerThen(s.deviceId, [this, alive, s, answered = std::move(answered)](bool delivered) {
    auto k = alive.lock();
    if (!k) return;
    if (delivered) return submit(s, answered);
    // Not reached: the score waits with the registration, unless a newer one took its place.
    if (!k->has_value()) *k = s;
    if (answered) answered();
  });
}

void ScorePost::submit(const Score& s, std::function<void()> answered) {
  // A failed post is kept for the connection's return, unless a newer score took its place.
  std::weak_ptr<std::optional<Score>> kept = kept_;
  platform::FormFields journal;
  if (verified_) verified_->addJournalFields(journal);
  // A local copy, so that the callback captures no `this`; it is used only while the kept slot is
  // still alive.
  VerifiedPlay* verified = verified_;
  submitScore(
      rt_, s.balance, s.level, s.deviceId, token(),
      [kept, s, verified, answered = std::move(answered)](bool delivered, const std::string& body) {
        auto k = kept.lock();
        if (k && !delivered && !k->has_value()) *k = s;
        if (k && verified) verified->readAcknowledgement(body);
        if (answered) answered();
      },
      journal);
}

std::string leaderboardPageUrl(double balance, const std::string& deviceId) {
  return config().leaderboardBase + "/get/vantoric/webviewleaderboard/alltime/" +
         platform::formatPlain(balance) + "/" + urlEncode(deviceId);
}

}  // namespace services
