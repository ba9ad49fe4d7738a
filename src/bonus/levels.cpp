#include "bonus/levels.h"

#include <algorithm>
#include <cmath>

#include "bonus/host.h"
#include "platform/format.h"
#include "platform/runtime.h"
#include "services/credit_ledger.h"
#include "services/player_profile.h"

namespace bonus {

namespace {
constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t lightCyan = 0x0FFFFF;
constexpr double fillSec = 3;  // the bar's fill, quintic ease-out
constexpr double untintSec = 0.1;
constexpr double levelUpWhiteSec = 1;  // the level-up: white, then eight cyan fades
constexpr double cyanFadeSec = 0.3;
constexpr int cyanFades = 8;
constexpr double cyanStartMs = 1100;
constexpr double blinkEndMs = cyanStartMs + cyanFades * cyanFadeSec * 1000;  // 3500
constexpr double rewardPerLevel = 100;

using platform::DisplayObject;

void tintBar(Host& s, const DisplayObject::Ptr& bar, uint32_t color, double sec, int repeat = 0) {
  bar->tintColor = color;
  platform::TweenOptions o;
  o.repeat = repeat;
  o.reverse = true;
  s.runtime().tweens.tween(bar, sec, {platform::to("tintAmount", 1)}, o);
}

// The fill of the bar: the fraction of the requirement collected; not clamped, as in the lobby.
void fillBar(Host& s, double fraction, bool animate) {
  auto mask = s.elPtr("levelBar.levelMask");
  if (!mask) return;
  s.runtime().tweens.killTweensOf(mask.get());
  if (!animate) {
    mask->scaleX = fraction;
    return;
  }
  platform::TweenOptions o;
  o.ease = platform::Ease::quintOut();
  s.runtime().tweens.tween(mask, fillSec, {platform::to("scaleX", fraction)}, o);
}

void showLevel(Host& s, double level) {
  if (auto* t = s.el("levelNumberDisplay")) t->text = platform::formatPlain(level);
}

// The bar's blink after a level-up and, when it ends, the new requirement.
void levelUpBlink(Host& s, bool animate, double newLevel, double metRequirement) {
  auto bar = s.elPtr("levelBar");
  if (auto mask = s.elPtr("levelBar.levelMask")) {
    s.runtime().tweens.killTweensOf(mask.get());
    mask->scaleX = 1;
  }
  if (bar) {
    s.runtime().tweens.killTweensOf(bar.get());
    tintBar(s, bar, white, levelUpWhiteSec);
  }
  // Timers, not tween completions, carry the steps: another update of the bar may end its tweens,
  // and the new requirement must still arrive.
  std::weak_ptr<Host> weak = s.weakHost();
  s.runtime().clock.after(levelUpWhiteSec * 1000, [weak] {
    auto sp = weak.lock();
    if (!sp) return;
    if (auto b = sp->elPtr("levelBar")) sp->runtime().tweens.removeTint(b, untintSec);
  });
  s.runtime().clock.after(cyanStartMs, [weak] {
    auto sp = weak.lock();
    if (!sp) return;
    // Eight fades: in, out, ... out; the bar ends untinted.
    if (auto b = sp->elPtr("levelBar")) tintBar(*sp, b, lightCyan, cyanFadeSec, cyanFades - 1);
  });
  s.runtime().clock.after(blinkEndMs, [weak, animate, newLevel, metRequirement] {
    auto sp = weak.lock();
    if (!sp) return;
    if (auto b = sp->elPtr("levelBar")) sp->runtime().tweens.removeTint(b, untintSec);
    showLevel(*sp, newLevel);
    fillBar(*sp, sp->profile().diamondOr0() / metRequirement, animate);
    sp->bonusState().diamondRequired = diamondRequirement(newLevel);
  });
}

// The reward's credit owed, with the amount now paid. A message opened without one (it cannot be
// otherwise today) gets one, saved, so that its count-up is owed as the others are.
uint64_t owedRewardIn(services::PlayerProfile& p, double amount, double diamonds) {
  auto credits = p.credits();
  auto owed = credits.oldest(services::credit::levelUp);
  if (owed && owed->amount == amount) return owed->id;
  if (owed) credits.setAmount(owed->id, amount);
  const uint64_t id = owed ? owed->id : credits.add(services::credit::levelUp, amount, diamonds);
  p.save();
  return id;
}

uint64_t owedReward(Host& s, double amount) {
  return owedRewardIn(s.profile(), amount, diamondsForBet(s.bet()));
}

}  // namespace

double diamondsForBet(double bet) {
  static const double below[] = {50,    100,   500,    1000,   5000,  10000,
                                 25000, 50000, 100000, 150000, 250000};
  double diamonds = 1;
  for (double limit : below) {
    if (bet < limit) return diamonds;
    diamonds += 1;
  }
  return diamonds;  // 250000 or more: 12
}

double diamondRequirement(double level) { return std::min(level * 50, 900.0); }

double levelUpReward(double level) { return level * rewardPerLevel; }

LevelTest levelTest(double level, double diamond, double requirement) {
  // At the highest level the diamonds keep adding up and nothing more is paid.
  if (requirement > 0 && diamond >= requirement && level + 1 <= services::highestLevel)
    return {level + 1, diamond - requirement, true};
  return {level, diamond, false};
}

void updateDiamond(Host& s) {
  auto& p = s.profile();
  p.setDiamond(std::min(p.diamondOr0() + diamondsForBet(s.bet()), services::creditLimit));
  updateLevel(s, true);
}

void updateLevel(Host& s, bool animate) {
  auto& p = s.profile();
  const double level = p.levelNumber().value_or(1);
  const double diamond = p.diamondOr0();
  // A level-up: both keys change together, with the reward owed.
  const LevelTest test = levelTest(level, diamond, s.bonusState().diamondRequired);
  if (test.levelledUp) {
    p.setDiamond(test.diamond);
    p.setLevelNumber(test.level);
    p.credits().add(services::credit::levelUp, levelUpReward(test.level), diamondsForBet(s.bet()));
    s.bonusState().shouldOpenLevelUpPage = true;
  }

  if (s.bonusState().shouldOpenLevelUpPage) {
    // The previous requirement stands until the blink ends.
    levelUpBlink(s, animate, p.levelNumber().value_or(level + 1), s.bonusState().diamondRequired);
    openLevelUpMsg(s);
    return;
  }
  // No level-up: the level and the bar's share of the requirement.
  showLevel(s, level);
  fillBar(s, s.bonusState().diamondRequired > 0 ? diamond / s.bonusState().diamondRequired : 0,
          animate);
  if (animate)
    if (auto bar = s.elPtr("levelBar")) {
      s.runtime().tweens.killTweensOf(bar.get());
      tintBar(s, bar, lightCyan, 1);
      std::weak_ptr<Host> weak = s.weakHost();
      s.runtime().clock.after(1000, [weak, bar] {
        if (auto sp = weak.lock()) sp->runtime().tweens.removeTint(bar, untintSec);
      });
    }
  s.bonusState().diamondRequired = diamondRequirement(level);
}

void openLevelUpMsg(Host& s) {
  if (!s.bonusState().shouldOpenLevelUpPage) return;
  s.bonusState().shouldOpenLevelUpPage = false;
  auto& rt = s.runtime();
  auto& profile = s.profile();  // the shell's, kept for the run
  std::weak_ptr<Host> weak = s.weakHost();
  rt.modals.requestPage("levelUpMsg", [&rt, &profile, weak, elsewhere = s.elsewhere()] {
    auto sp = weak.lock();
    // By its turn the player may have left the machine: the message then opens over whatever
    // screen is in front, and its reward (owed since the level-up) is credited there.
    const bool onItsScreen = sp && sp->view()->root() == rt.stage.root.get();
    const double level = profile.levelNumber().value_or(1);
    DisplayObject::Ptr page;
    if (onItsScreen) {
      page = rt.create("levelUpMsg");
      page->name = "levelUpMsg";
      sp->view()->addChild(page);
    } else {
      page = elsewhere.addOnTop("levelUpMsg");
      page->x = rt.stage.stageWidth() / 2;
    }
    if (auto* t = page->find("levelDisplay")) t->text = platform::formatPlain(level);
    if (auto* t = page->find("winCredit")) t->text = platform::formatPlain(levelUpReward(level));
    // The message's own rule; the lobby unlocks machines by its own levels.
    if (auto* m = page->find("newMachineMc")) m->visible = std::fmod(level, 5) == 0 && level <= 25;
    if (auto* ok = page->find("okBtn")) {
      std::weak_ptr<DisplayObject> weakPage = page;
      ok->onTap = [weak, weakPage, onItsScreen, &profile,
                   credit = elsewhere.credit](platform::TapEvent&) {
        auto pg = weakPage.lock();
        if (!pg) return;
        if (onItsScreen) {
          if (auto host = weak.lock()) closeLevelUpMsg(*host, pg);
        } else if (pg->parent()) {
          pg->removeFromParent();
          const double reward = levelUpReward(profile.levelNumber().value_or(1));
          credit(reward, owedRewardIn(profile, reward, 0));
        }
      };
    }
    rt.announce("Level up! Level " + platform::formatPlain(level) + ", reward " +
                platform::formatGrouped(levelUpReward(level)) + " credits");
    if (onItsScreen) sp->loadInterAds();
    return page;
  });
}

void closeLevelUpMsg(Host& s, const DisplayObject::Ptr& page) {
  // A second press on a page already gone pays nothing.
  if (!page || !page->parent()) return;
  page->removeFromParent();
  // The reward is that of the level held now; the credit owed since the level-up carries it.
  s.setWin(levelUpReward(s.profile().levelNumber().value_or(1)));
  s.disableButton();
  services::ledgerAward(s.win(), services::WinSource::levelUp);
  s.countWin(s.win(), owedReward(s, s.win()));  // without the count sound; it ends with winEndSnd
  s.showInterAds();
}

void levelUpScreenRemoved(Host& s) {
  auto page = s.elPtr("levelUpMsg");
  if (!page) return;
  page->removeFromParent();
  auto& p = s.profile();
  const double reward = levelUpReward(p.levelNumber().value_or(1));
  if (auto owed = p.credits().oldest(services::credit::levelUp)) p.credits().remove(owed->id);
  p.setBalance(p.balanceOr0() + reward);
  services::ledgerCredit(reward, services::BalanceEntry::levelUpLeft);
  p.save();
}

}  // namespace bonus
