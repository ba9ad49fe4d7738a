/*
 * Pays what an earlier run left owed by taking the list out of the profile, adding it up and
 * replaying the level test for credits with diamonds. Removal, balance, diamonds and level all
 * change in memory and go out in the single save at the end, so a stop before it leaves the old
 * record to be paid next time.
 */
#include "shell/credit_recovery.h"

#include "bonus/levels.h"
#include "services/credit_ledger.h"
#include "services/player_profile.h"

namespace shell {

double settleCreditsInPlay(PlayerProfile& profile) {
  auto& store = profile.store();
  if (store.get(services::PendingCredits::key).missing() &&
      store.get(services::PendingCredits::legacyStakeKey).missing())
    return 0;
  const auto credits = profile.credits().takeAll();
  double added = 0;
  double level = profile.levelNumber().value_or(1);
  double diamond = profile.diamondOr0();
  bool levelledUp = false;
  for (const auto& c : credits) {
    added += c.amount;
    services::ledgerCredit(c.amount, services::BalanceEntry::recovered);
    if (c.diamonds <= 0) continue;
    // The level test of the count-up that never ended, at most one level each.
    diamond += c.diamonds;
    const auto test = bonus::levelTest(level, diamond, bonus::diamondRequirement(level));
    diamond = test.diamond;
    if (test.levelledUp) {
      level = test.level;
      levelledUp = true;
      // level is already the new one here, so the reward is that of the level reached.
      added += bonus::levelUpReward(level);
      services::ledgerCredit(bonus::levelUpReward(level), services::BalanceEntry::recoveredLevelUp);
    }
  }
  profile.setBalance(profile.balanceOr0() + added);
  if (diamond != profile.diamondOr0()) profile.setDiamond(diamond);
  if (levelledUp) profile.setLevelNumber(level);
  profile.save();
  return added;
}

}  // namespace shell
