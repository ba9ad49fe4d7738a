#include "services/player_profile.h"

namespace services {

void PlayerProfile::normaliseDiamond() {
  auto d = diamond();
  if (!d || *d < 1) {
    setDiamond(0);
    save();
  }
}

void PlayerProfile::returnInterruptedStake() {
  const auto inPlay = store_.number(stakeKey);
  if (!inPlay) return;
  store_.remove(stakeKey);
  if (*inPlay > 0) setBalance(balanceOr0() + *inPlay);
  save();
}

void PlayerProfile::normaliseBalanceAndLaunches() {
  returnInterruptedStake();
  auto b = balance();
  if (!b || *b <= 0) {
    setBalance(50000);
    save();
  }
  auto t = totalOpen();
  setTotalOpen(t ? *t + 1 : 0);
  save();
}

}  // namespace services
