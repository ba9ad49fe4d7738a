#pragma once
#include <string>

namespace platform {
class Runtime;
}
namespace shell {
class PlayerProfile;
}

namespace services {

// Posts the balance as the player's score; the answer is not read.
void submitScore(platform::Runtime& rt, const shell::PlayerProfile& profile);
// The all-time leaderboard page for this player.
std::string leaderboardPageUrl(platform::Runtime& rt, const shell::PlayerProfile& profile);
// Percent-encodes everything but unreserved characters, so an identifier cannot change the path.
std::string urlEncode(const std::string& s);

}  // namespace services
