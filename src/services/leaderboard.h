#pragma once
#include <functional>
#include <string>

namespace platform {
class Runtime;
}
namespace shell {
class PlayerProfile;
}

namespace services {

// Posts the balance and level as the player's score; `answered` runs once the post was answered
// or failed (its answer is not read).
void submitScore(platform::Runtime& rt, const shell::PlayerProfile& profile, std::function<void()> answered);
// The all-time leaderboard page for this player.
std::string leaderboardPageUrl(platform::Runtime& rt, const shell::PlayerProfile& profile);
// Percent-encodes everything but unreserved characters, so an identifier cannot change the path.
std::string urlEncode(const std::string& s);

}  // namespace services
