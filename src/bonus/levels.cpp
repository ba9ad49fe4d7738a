#include "bonus/levels.h"

#include <algorithm>
#include <cmath>

#include "machine/machine_screen.h"
#include "platform/format.h"
#include "services/credit_ledger.h"
#include "shell/main.h"

namespace bonus {

namespace {
constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t lightCyan = 0x0FFFFF;
constexpr double fillSec = 3;          // the bar's fill, quintic ease-out
constexpr double untintSec = 0.1;
constexpr double levelUpWhiteSec = 1;  // the level-up: white, then eight cyan fades
constexpr double cyanFadeSec = 0.3;
constexpr int cyanFades = 8;
constexpr double cyanStartMs = 1100;
constexpr double blinkEndMs = cyanStartMs + cyanFades * cyanFadeSec * 1000;  // 3500
constexpr double rewardPerLevel = 100;

using platform::DisplayObject;

void tintBar(machine::MachineScreen& s, const DisplayObject::Ptr& bar, uint32_t color, double sec, int repeat = 0) {
  bar->tintColor = color;
  platform::TweenOptions o;
  o.repeat = repeat;
  o.reverse = true;
  s.rt.tweens.tween(bar, sec, {platform::to("tintAmount", 1)}, o);
}

// The fill of the bar: the fraction of the requirement collected; not clamped, as in the lobby.
void fillBar(machine::MachineScreen& s, double fraction, bool animate) {
  auto mask = s.elPtr("levelBar.levelMask");
  if (!mask) return;
  s.rt.tweens.killTweensOf(mask.get());
  if (!animate) {
    mask->scaleX = fraction;
    return;
  }
  platform::TweenOptions o;
  o.ease = platform::Ease::quintOut();
  s.rt.tweens.tween(mask, fillSec, {platform::to("scaleX", fraction)}, o);
}

void showLevel(machine::MachineScreen& s, double level) {
  if (auto* t = s.el("levelNumberDisplay")) t->text = platform::formatPlain(level);
}

// The bar's blink after a level-up and, when it ends, the new requirement.
void levelUpBlink(machine::MachineScreen& s, bool animate, double newLevel, double metRequirement) {
  auto bar = s.elPtr("levelBar");
  if (auto mask = s.elPtr("levelBar.levelMask")) {
    s.rt.tweens.killTweensOf(mask.get());
    mask->scaleX = 1;
  }
  if (bar) {
    s.rt.tweens.killTweensOf(bar.get());
    tintBar(s, bar, white, levelUpWhiteSec);
  }
  // Timers, not tween completions, carry the steps: another update of the bar may end its tweens,
  // and the new requirement must still arrive.
  std::weak_ptr<machine::MachineScreen> weak = s.weak_from_this();
  s.rt.clock.after(levelUpWhiteSec * 1000, [weak] {
    auto sp = weak.lock();
    if (!sp) return;
    if (auto b = sp->elPtr("levelBar")) sp->rt.tweens.removeTint(b, untintSec);
  });
  s.rt.clock.after(cyanStartMs, [weak] {
    auto sp = weak.lock();
    if (!sp) return;
    // Eight fades: in, out, ... out; the bar ends untinted.
    if (auto b = sp->elPtr("levelBar")) tintBar(*sp, b, lightCyan, cyanFadeSec, cyanFades - 1);
  });
  s.rt.clock.after(blinkEndMs, [weak, animate, newLevel, metRequirement] {
    auto sp = weak.lock();
    if (!sp) return;
    if (auto b = sp->elPtr("levelBar")) sp->rt.tweens.removeTint(b, untintSec);
    showLevel(*sp, newLevel);
    fillBar(*sp, sp->prnt.ddSo.diamondOr0() / metRequirement, animate);
    sp->diamondRequired = diamondRequirement(newLevel);
  });
}

}  // namespace

double diamondsForBet(double bet) {
  static const double below[] = {50, 100, 500, 1000, 5000, 10000, 25000, 50000, 100000, 150000, 250000};
  double diamonds = 1;
  for (double limit : below) {
    if (bet < limit) return diamonds;
    diamonds += 1;
  }
  return diamonds;  // 250000 or more: 12
}

double diamondRequirement(double level) { return std::min(level * 50, 900.0); }

void updateDiamond(machine::MachineScreen& s) {
  auto& p = s.prnt.ddSo;
  p.setDiamond(p.diamondOr0() + diamondsForBet(s.betMoney));
  p.save();
  updateLevel(s, true);
}

void updateLevel(machine::MachineScreen& s, bool animate) {
  auto& p = s.prnt.ddSo;
  const double level = p.levelNumber().value_or(1);
  const double diamond = p.diamondOr0();
  // 1. 2. Both keys change together and are saved once.
  if (s.diamondRequired > 0 && diamond >= s.diamondRequired) {
    p.setDiamond(diamond - s.diamondRequired);
    p.setLevelNumber(level + 1);
    s.shouldOpenLevelUpPage = true;
  }
  p.save();

  if (s.shouldOpenLevelUpPage) {
    // 3. The previous requirement stands until the blink ends.
    levelUpBlink(s, animate, p.levelNumber().value_or(level + 1), s.diamondRequired);
    openLevelUpMsg(s);
    return;
  }
  // 4.
  showLevel(s, level);
  fillBar(s, s.diamondRequired > 0 ? diamond / s.diamondRequired : 0, animate);
  if (animate)
    if (auto bar = s.elPtr("levelBar")) {
      s.rt.tweens.killTweensOf(bar.get());
      tintBar(s, bar, lightCyan, 1);
      std::weak_ptr<machine::MachineScreen> weak = s.weak_from_this();
      s.rt.clock.after(1000, [weak, bar] {
        if (auto sp = weak.lock()) sp->rt.tweens.removeTint(bar, untintSec);
      });
    }
  s.diamondRequired = diamondRequirement(level);
}

void openLevelUpMsg(machine::MachineScreen& s) {
  if (!s.shouldOpenLevelUpPage) return;
  s.shouldOpenLevelUpPage = false;
  const double level = s.prnt.ddSo.levelNumber().value_or(1);
  auto page = s.rt.create("levelUpMsg");
  page->name = "levelUpMsg";
  s.view()->addChild(page);
  if (auto* t = page->find("levelDisplay")) t->text = platform::formatPlain(level);
  if (auto* t = page->find("winCredit")) t->text = platform::formatPlain(level * rewardPerLevel);
  // The message's own rule; the lobby unlocks machines by its own levels.
  if (auto* m = page->find("newMachineMc")) m->visible = std::fmod(level, 5) == 0 && level <= 25;
  if (auto* ok = page->find("okBtn")) {
    std::weak_ptr<machine::MachineScreen> weak = s.weak_from_this();
    std::weak_ptr<DisplayObject> weakPage = page;
    ok->onTap = [weak, weakPage](platform::TapEvent&) {
      auto sp = weak.lock();
      auto pg = weakPage.lock();
      if (sp && pg) closeLevelUpMsg(*sp, pg);
    };
  }
  s.prnt.loadInterAds();
}

void closeLevelUpMsg(machine::MachineScreen& s, const DisplayObject::Ptr& page) {
  // A second press on a page already gone pays nothing.
  if (!page || !page->parent()) return;
  page->removeFromParent();
  // The reward is that of the level held now.
  s.winMoney = s.prnt.ddSo.levelNumber().value_or(1) * rewardPerLevel;
  s.disableButton();
  services::ledgerAward(s.winMoney, services::WinSource::levelUp);
  s.countWin(s.winMoney);  // without the count sound; it ends with winEndSnd
  s.prnt.showInterAds();
}

}  // namespace bonus
