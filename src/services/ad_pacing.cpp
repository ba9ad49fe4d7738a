#include "services/ad_pacing.h"

namespace services {

void AdPacing::adForMini(bool gameClosed) {
  if (!gameClosed) {
    if (load_) load_();
    return;
  }
  if (++mini >= closesPerInterstitial) {
    mini = 0;
    if (show_) show_();
  }
}

void AdPacing::leaderboardClosed() {
  // Flip first: a show that re-enters the shell sees the counter already moved on.
  const bool show = leaderAds;
  leaderAds = !leaderAds;
  if (show) {
    if (show_) show_();
  } else if (load_) {
    load_();
  }
}

}  // namespace services
