#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Runtime;
}

namespace services {

// Posts the balance as the score of the device `deviceId`, with its level; `answered` runs once
// the post was answered or failed (its answer is not read).
void submitScore(platform::Runtime& rt, double balance, double level, const std::string& deviceId,
                 std::function<void(bool delivered)> answered);
// The leaderboard's score post, kept while it cannot go: without a connection it is not sent (a
// request that can only fail), and a failed one is kept too. A newer score replaces a kept one,
// since the leaderboard ranks the balance held now; the kept one goes when the connection is back.
class ScorePost {
 public:
  explicit ScorePost(platform::Runtime& rt) : rt_(rt) {}
  // Sends the score now when online, `answered` running once it was answered; offline, keeps it
  // and `answered` never runs.
  void send(double balance, double level, const std::string& deviceId,
            std::function<void()> answered);
  // The `connection` notice: back online, the kept post goes.
  void connectionBack();
  bool keeping() const { return kept_->has_value(); }

 private:
  struct Score {
    double balance = 0, level = 0;
    std::string deviceId;
  };
  void post(const Score& s, std::function<void()> answered);
  platform::Runtime& rt_;
  // Shared with the posts under way, which may be answered after this is gone.
  std::shared_ptr<std::optional<Score>> kept_ = std::make_shared<std::optional<Score>>();
};

// The all-time leaderboard page for the player of `deviceId` holding `balance`.
std::string leaderboardPageUrl(double balance, const std::string& deviceId);
// Percent-encodes everything but unreserved characters, so an identifier cannot change the path.
std::string urlEncode(const std::string& s);

}  // namespace services
