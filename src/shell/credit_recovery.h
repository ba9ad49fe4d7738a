#pragma once
// Start-up: the credits a run left owed (killed, crashed, closed during a spin, a count-up, a
// wheel, a bonus) are paid once, before the balance is repaired.
namespace services {
class PlayerProfile;
}

namespace shell {

using services::PlayerProfile;

// Puts every credit in play into the balance, with one save. A credit that would have counted up
// on a machine also earns its diamonds there, and a level-up they complete pays its reward.
// Returns the credits added (0 when nothing was left in play).
double settleCreditsInPlay(PlayerProfile& profile);

}  // namespace shell
