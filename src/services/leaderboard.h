#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"

namespace platform {
class Runtime;
class Store;
}  // namespace platform

namespace services {

class VerifiedPlay;

// The header a registered device's posts carry its token in.
inline constexpr const char* deviceTokenHeader = "X-Device-Token";

// Posts the balance as the score of the device `deviceId`, with its level and, when it has one,
// the device's token; `answered` runs once the post was answered or failed (its answer is not
// read).
// `extra` fields go with the four of the form (the journal's).
void submitScore(platform::Runtime& rt, double balance, double level, const std::string& deviceId,
                 const std::string& token,
                 std::function<void(bool delivered, const std::string& body)> answered,
                 const platform::FormFields& extra = {});
// The token in the server's answer to a registration ({"token":"<64 hex digits>"}), or nullopt.
std::optional<std::string> tokenInAnswer(const std::string& body);
// The leaderboard's score post, kept while it cannot go: without a connection it is not sent (a
// request that can only fail), and a failed one is kept too. A newer score replaces a kept one,
// since the leaderboard ranks the balance held now; the kept one goes when the connection is back.
//
// The device registers its id with the server on its first contact (before its first score post)
// and keeps the secret token the server answers in the profile's store (key "deviceToken"); its
// score posts carry it, so that no one else can change its entry. A device whose id the server
// already knows without its token (a store cleared by hand) posts without one, and its posts are
// refused.
class ScorePost {
 public:
  ScorePost(platform::Runtime& rt, platform::Store& profile) : rt_(rt), profile_(profile) {}
  // The kept token, or "".
  std::string token() const;
  // Sends the score now when online, `answered` running once it was answered; offline, keeps it
  // and `answered` never runs.
  void send(double balance, double level, const std::string& deviceId,
            std::function<void()> answered);
  // The `connection` notice: back online, the kept post goes.
  void connectionBack();
  // Registers the device now, when it has no token and is online (the first start of a game
  // registers before its first play, so that every play of it can be dealt).
  void registerNow(const std::string& deviceId);
  // Score posts carry the journal of `verified` and hand it their answers.
  void setVerifiedPlay(VerifiedPlay* verified) { verified_ = verified; }
  bool keeping() const { return kept_->has_value(); }

 private:
  struct Score {
    double balance = 0, level = 0;
    std::string deviceId;
  };
  // Registers first while the device has no token (once a run; again after a registration that
  // failed), then submits.
  void post(const Score& s, std::function<void()> answered);
  void submit(const Score& s, std::function<void()> answered);
  // Registers, then `next(delivered)`.
  void registerThen(const std::string& deviceId, std::function<void(bool delivered)> next);
  platform::Runtime& rt_;
  VerifiedPlay* verified_ = nullptr;
  platform::Store& profile_;
  enum class Registration { None, Asking, Answered } registration_ = Registration::None;
  // Shared with the posts under way, which may be answered after this is gone.
  std::shared_ptr<std::optional<Score>> kept_ = std::make_shared<std::optional<Score>>();
};

// The all-time leaderboard page for the player of `deviceId` holding `balance`.
std::string leaderboardPageUrl(double balance, const std::string& deviceId);
// Percent-encodes everything but unreserved characters, so an identifier cannot change the path.
std::string urlEncode(const std::string& s);

}  // namespace services
