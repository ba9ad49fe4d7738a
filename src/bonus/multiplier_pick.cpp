#include "bonus/multiplier_pick.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bonus/host.h"
#include "bonus/levels.h"
#include "bonus/spin_session.h"
#include "platform/format.h"
#include "platform/runtime.h"
#include "services/player_profile.h"
#include "services/verified_play.h"

namespace bonus {

namespace {

template <class Fn>
void wireTap(Host& s, platform::DisplayObject* button, Fn fn) {
  if (!button) return;
  std::weak_ptr<Host> weak = s.weakHost();
  button->onTap = [weak, fn](platform::TapEvent&) {
    if (auto sp = weak.lock()) fn(*sp);
  };
}

void openPick(Host& s) {
  s.adForMini(false);
  auto page = s.runtime().create("miniGame");
  page->name = "miniGame";
  s.view()->addChild(page);
  s.bonusState().miniGamePage = page;
  for (int n = 1; n <= 6; ++n)
    wireTap(s, page->find("box" + std::to_string(n)), [n](Host& h) { openMultiplier(h, n); });
  // Saved with the count-up that opened it.
  s.spinSession().pickChanged();
}

}  // namespace

void reopenPick(Host& s) {
  if (!s.bonusState().miniGamePage) openPick(s);
}

void checkSpinStreak(Host& s) {
  // The counter is the shell's: all machines of the run count on it.
  if (s.advanceSpinStreak() % pickEvery == 0) {
    // No diamonds for this count-up, whether or not a page opens.
    if (!s.bonusState().miniGamePage) openPick(s);
  } else {
    updateDiamond(s);
  }
}

void openMultiplier(Host& s, int box) {
  if (!s.bonusState().miniGamePage || s.bonusState().pickDealing) return;
  // The value is drawn at the press (from the values dealt for the box, where they are dealt):
  // 2 x (1 to 10). The page waits for them, taking no other box.
  s.bonusState().pickDealing = true;
  auto host = s.weakHost().lock();
  s.verifiedPlay().deal("pick", {{"box", std::to_string(box)}},
                        [host](const std::vector<double>* values) {
                          if (host) multiplierDrawn(*host, values);
                        });
}

void multiplierDrawn(Host& s, const std::vector<double>* values) {
  s.bonusState().pickDealing = false;
  if (!s.bonusState().miniGamePage) return;
  s.bonusState().miniGamePage->removeFromParent();
  s.bonusState().miniGamePage.reset();
  double k = 0;
  {
    platform::Random::Dealt dealt(s.runtime().random, values ? *values : std::vector<double>{});
    k = std::min(std::floor(s.runtime().random.next() * 10) + 1, 10.0);
  }
  s.bonusState().singleMultiplier = true;
  s.bonusState().singleMultiplierVal = 2 * k;
  s.spinSession().pickChanged();
  s.profile().save();
  if (s.bonusState().congratsPage) s.bonusState().congratsPage->removeFromParent();
  auto page = s.runtime().create("congratsPageMc");
  page->name = "congratsPageMc";
  s.view()->addChild(page);
  s.bonusState().congratsPage = page;
  if (auto* t = page->find("multiVal"))
    t->text = platform::formatPlain(s.bonusState().singleMultiplierVal) + "x";
  wireTap(s, page->find("thankYou"), removeCongo);
}

void removeCongo(Host& s) {
  if (!s.bonusState().congratsPage) return;
  s.bonusState().congratsPage->removeFromParent();
  s.bonusState().congratsPage.reset();
  s.adForMini(true);
  // Shown until the end of the next count-up empties it.
  if (auto* t = s.el("singleMulVal"))
    t->text = "x" + platform::formatPlain(s.bonusState().singleMultiplierVal);
}

}  // namespace bonus
