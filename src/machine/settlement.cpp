// From the evaluated win to the next spin: presentation, doubling, the pending pick multiplier,
// the count-up in 50 ms steps, and the end of every count-up (credit, save, what comes next).
#include <cmath>
#include <utility>

#include "bonus/don_game.h"
#include "bonus/levels.h"
#include "bonus/multiplier_pick.h"
#include "machine/machine_screen.h"
#include "machine/spin_timing.h"
#include "platform/format.h"
#include "platform/log.h"
#include "rules/pay_table.h"
#include "services/credit_ledger.h"

namespace machine {

namespace {
constexpr double countStepMs = 50;
constexpr double blinkSec = 0.2;  // each fade of the symbol blink and the full blink
constexpr double bigLightFadeSec = 0.3;
}  // namespace

bonus::PayFactors MachineScreen::payFactors() const {
  bonus::PayFactors f;
  f.doubled = prnt.doubleTimerActive;
  if (bonusState_.singleMultiplier) f.multiplier = bonusState_.singleMultiplierVal;
  return f;
}

void MachineScreen::checkPayout(double n1, double n2, double n3) {
  const rules::Payout p = rules::payTable(machineRules.id).payout(n1, n2, n3);
  // Only a row marked big changes the size, and only on machines that have one.
  if (machineRules.hasWinSize && p.big) animType = "big";
  if (p.multiple * betMoney != session.win())
    platform::logWarning("checkPayout: the pay table and the spin's win differ; the win is paid");
  settle(p.compared);
}

void MachineScreen::settle(const std::array<double, 3>& compared) {
  // The presentation follows the spin's own win, before doubling and multiplier.
  const double own = session.win();
  if (own > 0) {
    if (auto* box = el("winBoxAnim")) {
      box->visible = true;
      box->gotoAndPlay(2);
    }
    showSymbolAnimations(compared);
    beepSymbol();
    if (auto* d = el("DONbtn")) d->visible = true;
  }
  const bonus::PayFactors factors = payFactors();
  services::ledgerSpinWin(own, factors.doubled, factors.multiplier.value_or(1));
  // The doubled-win period doubles it; the pending multiplier is used up by this spin, won or not.
  bonusState_.singleMultiplier = false;
  const double amount = session.settle(factors);
  celebrate(amount);
  // The count-up; a win has its count sound.
  countWin(amount, session.countingCredit());
  if (amount > 0) replayWin();
}

void MachineScreen::showSymbolAnimations(const std::array<double, 3>& compared) {
  std::array<bool, 3> shown{true, true, true};
  if (settings.symbolAnimations == SymbolAnimations::cherryRule && machineRules.cherry) {
    const double cherry = *machineRules.cherry;
    const bool anyCherry = compared[0] == cherry || compared[1] == cherry || compared[2] == cherry;
    // A cherry win shows the cherries and the jackpot symbols standing in beside them.
    if (anyCherry)
      for (size_t i = 0; i < 3; ++i) shown[i] = compared[i] == cherry || compared[i] == 0;
  }
  for (int n = 1; n <= 3; ++n)
    if (auto* a = el("animation" + std::to_string(n)))
      a->visible = shown[static_cast<size_t>(n - 1)];
}

void MachineScreen::beepSymbol() {
  const auto& recorded = session.shown();
  for (int n = 1; n <= 3; ++n) {
    auto a = elPtr("animation" + std::to_string(n));
    if (!a) continue;
    a->alpha = 0;
    // The frame one above the reel's recorded stop. A reel resting between two symbols (a half
    // value) or on no symbol at all (-1 after a wheel) has no frame: it keeps its "empty" frame.
    const double v = recorded[static_cast<size_t>(n - 1)].value_or(-1);
    const double frame = v + 1;
    if (std::floor(frame) == frame && frame >= 1 && frame <= a->totalFrames())
      a->gotoAndStop(static_cast<int>(frame));
    platform::TweenOptions o;
    o.repeat = 1;
    o.reverse = true;
    o.delaySec = blinkSec * (n - 1);
    if (n == 3) {
      std::weak_ptr<MachineScreen> weak = weak_from_this();
      o.onComplete = [weak] {
        if (auto s = weak.lock()) s->animateFull();
      };
    }
    rt.tweens.tween(a, blinkSec, {platform::to("alpha", 1)}, o);
  }
  winLight();
}

void MachineScreen::winLight() {
  if (!settings.winLights) return;
  if (animType == "big") {
    auto light = elPtr("bigWinLight");
    if (!light) return;
    light->visible = true;
    light->play();
    if (auto inside = elPtr("bigWinLight.bigwinLightInside")) {
      rt.tweens.killTweensOf(inside.get());
      inside->alpha = 1;
      platform::TweenOptions o;
      o.repeat = 4;  // five fades: out, in, out, in, out
      o.reverse = true;
      o.onComplete = [light] {
        light->visible = false;
        light->gotoAndStop(1);
      };
      rt.tweens.tween(inside, bigLightFadeSec, {platform::to("alpha", 0)}, o);
    }
  } else {
    auto light = elPtr("smallWinLight");
    if (!light) return;
    rt.tweens.killTweensOf(light.get());
    light->visible = true;
    light->alpha = 1;
    platform::TweenOptions o;
    o.repeat = 3;  // four fades: out, in, out, in
    o.reverse = true;
    o.onComplete = [light] { light->visible = false; };
    rt.tweens.tween(light, settings.smallLightHalfSec, {platform::to("alpha", 0)}, o);
  }
}

void MachineScreen::animateFull() {
  for (int n = 1; n <= 3; ++n) {
    auto a = elPtr("animation" + std::to_string(n));
    if (!a) continue;
    platform::TweenOptions o;
    o.repeat = 3;  // four fades: in, out, in, out; they rest at 0 until the next spin
    o.reverse = true;
    rt.tweens.tween(a, blinkSec, {platform::to("alpha", 1)}, o);
  }
}

// --- count-up ---

void MachineScreen::countWin(double amount, uint64_t owed) {
  winMoney = amount;
  ++bonusState_.countUpsUnderWay;
  scheduleCountStep(amount, false, owed);
}

void MachineScreen::countWheelPrize(double amount, uint64_t owed) {
  winMoney = amount;
  ++bonusState_.countUpsUnderWay;
  scheduleCountStep(amount, true, owed);
}

void MachineScreen::scheduleCountStep(double amount, bool wheelPrize, uint64_t owed) {
  // The step timers hold the screen: a count-up under way when the player leaves still ends and
  // credits its amount.
  auto self = shared_from_this();
  // A step before the last only sets the counter and its texts from the counter, the amount and
  // the balance, none of which a frame moves: the headless runtime need not run the frames before
  // it. Not so the last step, which ends the count-up, nor any step while two count-ups share the
  // counter (either may make the other's next step its last). (The call holds the screen, so the
  // question is asked only of a live one.)
  MachineScreen* screen = this;
  rt.clock.afterFramesFree(
      countStepMs, [self, amount, wheelPrize, owed] { self->stepCount(amount, wheelPrize, owed); },
      [screen, amount] {
        return !screen->countSkipped && screen->bonusState_.countUpsUnderWay == 1 &&
               screen->winMoneyAnim + std::ceil(amount / screen->timing->countSteps) < amount;
      });
}

void MachineScreen::stepCount(double amount, bool wheelPrize, uint64_t owed) {
  // The counter goes on from where the last count-up left it; only a spin start resets it.
  if (countSkipped) winMoneyAnim = amount;
  winMoneyAnim += std::ceil(amount / timing->countSteps);
  showCountedWin();
  showCredit(prnt.ddSo.balanceOr0() + winMoneyAnim);
  if (winMoneyAnim < amount) {
    scheduleCountStep(amount, wheelPrize, owed);
  } else {
    --bonusState_.countUpsUnderWay;
    countOver(amount, wheelPrize, owed);
  }
}

void MachineScreen::showCountedWin() {
  const std::string text = platform::formatGrouped(winMoneyAnim);
  if (auto* t = el("winText")) t->text = text;
  if (celebrationPage)
    if (auto* count = celebrationPage->find("celebrationAmount")) count->text = text;
}

void MachineScreen::countOver(double amount, bool wheelPrize, uint64_t owed) {
  auto keep = shared_from_this();
  auto& profile = prnt.ddSo;
  // The multiplier's text is used up with it.
  if (auto* m = el("singleMulVal")) m->text = "";
  // The diamonds and a level-up are saved below, with the credit.
  checkSpinStreak();
  // The win shows at its full amount.
  winMoneyAnim = amount;
  showCountedWin();
  // What comes next is the session's; its change is saved with the credit. A screen the player has
  // left starts no crazy respin out of sight, but a spin it left on the wheel stop still has its
  // wheel turned, out of sight, and its prize paid.
  bonus::CountUpEnd end;
  end.amount = amount;
  end.owed = owed;
  end.bet = betMoney;
  end.onStage = onStage();
  end.pickOpen = bonusState_.miniGamePage != nullptr;
  end.wheelPrize = wheelPrize;
  bonus::PayFactors respin = payFactors();
  const auto next = session.countUpEnded(end, respin);
  if (wheelPrize) prizeWheel.phase = WheelPhase::idle;
  creditCountUp(amount, owed);
  startWhatComesNext(next);
  endCountSound(amount);
  // The empty-balance message and the first-spin rate page. Also from a screen already left:
  // the shell credits a gift that finds no machine.
  if (profile.balanceOr0() <= 3) prnt.openMessageBox();
  totalSpin += 1;
  if (totalSpin == 1) prnt.openRatePage();
  celebrationCounted();
  afterCountUp(amount);
}

void MachineScreen::creditCountUp(double amount, uint64_t owed) {
  auto& profile = prnt.ddSo;
  // Each count-up credits exactly its own amount, and its credit owed leaves the credits in play
  // in the same save as the diamonds, the level and the balance.
  profile.setBalance(profile.balanceOr0() + amount);
  services::ledgerCredit(amount, services::BalanceEntry::countUp);
  profile.credits().remove(owed);
  profile.save();
  showCredit(profile.balanceOr0());
  if (onStage()) {
    const std::string balance =
        "Balance " + platform::formatGrouped(profile.balanceOr0()) + " credits";
    rt.announce(amount > 0 ? "Won " + platform::formatGrouped(amount) + " credits. " + balance
                           : balance);
  }
}

void MachineScreen::startWhatComesNext(bonus::AfterCountUp next) {
  switch (next) {
    case bonus::AfterCountUp::startWheel:
      activateSpinWheel();
      if (!onStage()) leaveWheel();
      break;
    case bonus::AfterCountUp::keepLocked: break;
    case bonus::AfterCountUp::startCrazyRespin: activateCrazy(); break;
    case bonus::AfterCountUp::unlock: enableButton(); break;
  }
}

void MachineScreen::endCountSound(double amount) {
  // The count sound gives way to the end sound.
  if (amount > 0) {
    if (winCountSound) {
      winCountSound->onComplete = nullptr;
      winCountSound->stop();
      winCountSound.reset();
    }
    rt.sound.play("winEndSnd");
  }
}

void MachineScreen::replayWin() {
  if (winCountSound) {
    winCountSound->onComplete = nullptr;
    winCountSound->stop();
  }
  winCountSound = rt.sound.play("winCountSnd");
  std::weak_ptr<MachineScreen> weak = weak_from_this();
  winCountSound->onComplete = [weak] {
    if (auto s = weak.lock()) s->replayWin();
  };
}

// --- calls into later parts of the game ---

// Every 25th count-up of the run opens the multiplier pick, every other one earns diamonds.
void MachineScreen::checkSpinStreak() { bonus::checkSpinStreak(*this); }

}  // namespace machine
