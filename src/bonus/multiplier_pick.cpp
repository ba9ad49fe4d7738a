#include "bonus/multiplier_pick.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bonus/levels.h"
#include "machine/machine_screen.h"
#include "platform/format.h"
#include "shell/main.h"

namespace bonus {

namespace {

template <class Fn>
void wireTap(machine::MachineScreen& s, platform::DisplayObject* button, Fn fn) {
  if (!button) return;
  std::weak_ptr<machine::MachineScreen> weak = s.weak_from_this();
  button->onTap = [weak, fn](platform::TapEvent&) {
    if (auto sp = weak.lock()) fn(*sp);
  };
}

void openPick(machine::MachineScreen& s) {
  s.prnt.adForMini(false);
  auto page = s.rt.create("miniGame");
  page->name = "miniGame";
  s.view()->addChild(page);
  s.miniGamePage = page;
  for (int n = 1; n <= 6; ++n) wireTap(s, page->find("box" + std::to_string(n)), openMultiplier);
}

}  // namespace

void checkSpinStreak(machine::MachineScreen& s) {
  // The counter is the shell's: all machines of the run count on it.
  s.prnt.totalSpins += 1;
  if (s.prnt.totalSpins % pickEvery == 0) {
    // No diamonds for this count-up, whether or not a page opens.
    if (!s.miniGamePage) openPick(s);
  } else {
    updateDiamond(s);
  }
}

void openMultiplier(machine::MachineScreen& s) {
  if (!s.miniGamePage) return;
  s.miniGamePage->removeFromParent();
  s.miniGamePage.reset();
  // The value is drawn at the press: 2 x (1 to 10).
  const double k = std::min(std::floor(s.rt.random.next() * 10) + 1, 10.0);
  s.singleMultiplier = true;
  s.singleMultiplierVal = 2 * k;
  if (s.congratsPage) s.congratsPage->removeFromParent();
  auto page = s.rt.create("congratsPageMc");
  page->name = "congratsPageMc";
  s.view()->addChild(page);
  s.congratsPage = page;
  if (auto* t = page->find("multiVal")) t->text = platform::formatPlain(s.singleMultiplierVal) + "x";
  wireTap(s, page->find("thankYou"), removeCongo);
}

void removeCongo(machine::MachineScreen& s) {
  if (!s.congratsPage) return;
  s.congratsPage->removeFromParent();
  s.congratsPage.reset();
  s.prnt.adForMini(true);
  // Shown until the end of the next count-up empties it.
  if (auto* t = s.el("singleMulVal")) t->text = "x" + platform::formatPlain(s.singleMultiplierVal);
}

}  // namespace bonus
