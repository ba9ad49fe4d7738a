#include "shell/player_profile.h"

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
    save();
  }
  auto t = totalOpen();
  setTotalOpen(t ? *t + 1 : 0);
  save();
}

}  // namespace shell
