#pragma once
#include <functional>
#include <string>

namespace platform {
class Runtime;
}

namespace services {

// Posts the balance as the score of the device `deviceId`, with its level; `answered` runs once
// the post was answered or failed (its answer is not read).
void submitScore(platform::Runtime& rt, double balance, double level, const std::string& deviceId,
                 std::function<void()> answered);
// The all-time leaderboard page for the player of `deviceId` holding `balance`.
std::string leaderboardPageUrl(double balance, const std::string& deviceId);
// Percent-encodes everything but unreserved characters, so an identifier cannot change the path.
std::string urlEncode(const std::string& s);

}  // namespace services
