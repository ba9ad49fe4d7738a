// From the evaluated win to the next spin: presentation, doubling, the pending pick multiplier,
// the count-up in 50 ms steps, and the end of every count-up (credit, save, what comes next).
#include <cmath>

#include "bonus/don_game.h"
#include "bonus/multiplier_pick.h"
#include "machine/machine_screen.h"
#include "platform/format.h"
#include "services/credit_ledger.h"
#include "shell/main.h"

namespace machine {

namespace {
constexpr double countStepMs = 50;
constexpr double blinkSec = 0.2;        // each fade of the symbol blink and the full blink
constexpr double bigLightFadeSec = 0.3;
}  // namespace

void MachineScreen::checkPayout(double n1, double n2, double n3) {
  const rules::Payout p = rules::evaluate(machineRules.id, n1, n2, n3);
  // Only a row marked big changes the size, and only on machines that have one.
  if (machineRules.hasWinSize && p.big) animType = "big";
  settle(p.multiple * betMoney, p.compared);
}

void MachineScreen::settle(double amount, const std::array<double, 3>& compared) {
  // 1. The presentation follows the spin's own win, before doubling and multiplier.
  if (amount > 0) {
    if (auto* box = el("winBoxAnim")) {
      box->visible = true;
      box->gotoAndPlay(2);
    }
    showSymbolAnimations(compared);
    beepSymbol();
    if (auto* d = el("DONbtn")) d->visible = true;
  }
  services::ledgerSpinWin(amount, prnt.doubleTimerActive, singleMultiplier ? singleMultiplierVal : 1);
  // 2.
  if (prnt.doubleTimerActive) amount *= 2;
  // 3. The pending multiplier is used up by this spin, won or not.
  if (singleMultiplier) {
    amount *= singleMultiplierVal;
    singleMultiplier = false;
  }
  // 4. 5.
  countWin(amount);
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
    if (auto* a = el("animation" + std::to_string(n))) a->visible = shown[static_cast<size_t>(n - 1)];
}

void MachineScreen::beepSymbol() {
  const std::array<std::optional<double>, 3> recorded{num1, num2, num3};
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

void MachineScreen::countWin(double amount) {
  winMoney = amount;
  ++countUpsUnderWay;
  // The step timers hold the screen: a count-up under way when the player leaves still ends and
  // credits its amount.
  auto self = shared_from_this();
  rt.clock.after(countStepMs, [self, amount] { self->stepCount(amount, false); });
}

void MachineScreen::countWheelPrize(double amount) {
  winMoney = amount;
  ++countUpsUnderWay;
  auto self = shared_from_this();
  rt.clock.after(countStepMs, [self, amount] { self->stepCount(amount, true); });
}

void MachineScreen::stepCount(double amount, bool wheelPrize) {
  // The counter goes on from where the last count-up left it; only a spin start resets it.
  winMoneyAnim += std::ceil(amount / 10);
  if (auto* t = el("winText")) t->text = platform::formatGrouped(winMoneyAnim);
  showCredit(prnt.ddSo.balanceOr0() + winMoneyAnim);
  if (winMoneyAnim < amount) {
    auto self = shared_from_this();
    rt.clock.after(countStepMs, [self, amount, wheelPrize] { self->stepCount(amount, wheelPrize); });
  } else {
    --countUpsUnderWay;
    countOver(amount, wheelPrize);
  }
}

void MachineScreen::countOver(double amount, bool wheelPrize) {
  auto keep = shared_from_this();
  auto& profile = prnt.ddSo;
  // 1.
  if (auto* m = el("singleMulVal")) m->text = "";
  // 2.
  checkSpinStreak();
  // 3.
  winMoneyAnim = amount;
  if (auto* t = el("winText")) t->text = platform::formatGrouped(amount);
  // 4. Each count-up credits exactly its own amount. A double-or-nothing payout leaves the credits
  // kept in play in the same save.
  profile.setBalance(profile.balanceOr0() + amount);
  services::ledgerCredit(amount, services::BalanceEntry::countUp);
  bonus::payoutCredited(*this, amount);
  profile.save();
  showCredit(profile.balanceOr0());
  // 5. What comes next. A screen the player has left starts no crazy respin out of sight, but a
  // spin it left on the wheel stop still has its wheel turned, out of sight, and its prize paid.
  const bool crazyRespin = machineRules.feature == rules::ReelFeature::crazyRespin;
  if (wheelPrize) wheelPrizeCounted();
  if (num3 && *num3 == machineRules.wheelStop && !wheelUp()) {
    // -1: the wheel prize's own count-up must not start the wheel again.
    num3 = -1;
    activateSpinWheel();
    if (!onStage()) leaveWheel();
  } else if (wheelUp()) {
    // Another count-up (a level-up reward, the gift) ended while the wheel is up: the wheel keeps
    // the controls locked until its own prize has counted up, or a spin could start under it.
  } else if (crazyRespin && onStage() && !miniGamePage && amount > 0 &&
             amount <= machineRules.crazyRespinMaxBets * betMoney && !crazyStatus && num1 && num2 && num3) {
    activateCrazy();
  } else {
    crazyStatus = false;
    enableButton();
  }
  // 6.
  if (amount > 0) {
    if (winCountSound) {
      winCountSound->onComplete = nullptr;
      winCountSound->stop();
      winCountSound.reset();
    }
    rt.sound.play("winEndSnd");
  }
  // 7. 8. Also from a screen already left: the shell credits a gift that finds no machine.
  if (profile.balanceOr0() <= 3) prnt.openMessageBox();
  totalSpin += 1;
  if (totalSpin == 1) prnt.openRatePage();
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
