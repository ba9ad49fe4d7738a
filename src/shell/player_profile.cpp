/*
 * Start-up repairs that replace unusable stored numbers and save the result.
 */
#include "shell/player_profile.h"

#include "services/credit_ledger.h"

namespace shell {

void PlayerProfile::normaliseDiamond() {
  auto d = diamond();
  if (!d || *d < 1) {
    setDiamond(0);
    save();
  }
}

void PlayerProfile::normaliseBalanceAndLaunches() {
  auto b = balance();
  if (!b || *b <= 0) {
    setBalance(50000);
    // The ledger gets only the difference: a balance of -200 is recorded as 50200.
    services::ledgerCredit(50000 - b.value_or(0), services::BalanceEntry::startRepair);
    save();
  }
  auto t = totalOpen();
  // The first launch stores 0, so 1 means the second.
  setTotalOpen(t ? *t + 1 : 0);
  save();
}

}  // namespace shell
