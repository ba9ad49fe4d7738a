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
#include "rules/pay_table.h"
#include "services/credit_ledger.h"

namespace machine {

namespace {
constexpr double countStepMs = 50;
constexpr double blinkSec = 0.2;  // each fade of the symbol blink and the full blink
constexpr double bigLightFadeSec = 0.3;
}  // namespace

double MachineScreen::spinWinOn(const std::array<double, 3>& stops) const {
  const auto& id = machineRules.id;
  return rules::evaluate(id, rules::afterReelFeature(id, stops[0]),
                         rules::afterReelFeature(id, stops[1]),
                         rules::afterReelFeature(id, stops[2]))
             .multiple *
         betMoney;
}

double MachineScreen::paidAmount(double spinWin) const {
  double amount = spinWin;
  if (prnt.doubleTimerActive) amount *= 2;
  if (bonusState_.singleMultiplier) amount *= bonusState_.singleMultiplierVal;
  return amount;
}

uint64_t MachineScreen::owe(const std::string& source, double amount) {
  // Each count-up on a machine earns the diamonds of the bet when it ends.
  return prnt.ddSo.credits().add(source, amount, bonus::diamondsForBet(betMoney));
}

void MachineScreen::fixOwed(uint64_t owed, double amount) {
  auto credits = prnt.ddSo.credits();
  auto written = credits.find(owed);
  if (!written || written->amount == amount) return;
  // Something changed since the tap (the doubled-win period ended while the reels ran, a pick
  // multiplier was chosen): the count-up pays what it always has, and the record follows it.
  credits.setAmount(owed, amount);
  prnt.ddSo.save();
}

void MachineScreen::checkPayout(double n1, double n2, double n3) {
  const rules::Payout p = rules::payTable(machineRules.id).payout(n1, n2, n3);
  // Only a row marked big changes the size, and only on machines that have one.
  if (machineRules.hasWinSize && p.big) animType = "big";
  settle(p.multiple * betMoney, p.compared);
}

void MachineScreen::settle(double amount, const std::array<double, 3>& compared) {
  // The presentation follows the spin's own win, before doubling and multiplier.
  if (amount > 0) {
    if (auto* box = el("winBoxAnim")) {
      box->visible = true;
      box->gotoAndPlay(2);
    }
    showSymbolAnimations(compared);
    beepSymbol();
    if (auto* d = el("DONbtn")) d->visible = true;
  }
  services::ledgerSpinWin(amount, prnt.doubleTimerActive,
                          bonusState_.singleMultiplier ? bonusState_.singleMultiplierVal : 1);
  // The doubled-win period doubles it; the pending multiplier is used up by this spin, won or not.
  amount = paidAmount(amount);
  bonusState_.singleMultiplier = false;
  celebrate(amount);
  // The count-up; a win has its count sound. What the spin owes follows what it pays.
  const uint64_t owed = std::exchange(spinOwed, 0);
  fixOwed(owed, amount);
  countWin(amount, owed);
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

void MachineScreen::countWin(double amount, uint64_t owed) {
  winMoney = amount;
  ++bonusState_.countUpsUnderWay;
  // The step timers hold the screen: a count-up under way when the player leaves still ends and
  // credits its amount.
  auto self = shared_from_this();
  rt.clock.after(countStepMs, [self, amount, owed] { self->stepCount(amount, false, owed); });
}

void MachineScreen::countWheelPrize(double amount, uint64_t owed) {
  winMoney = amount;
  ++bonusState_.countUpsUnderWay;
  auto self = shared_from_this();
  rt.clock.after(countStepMs, [self, amount, owed] { self->stepCount(amount, true, owed); });
}

void MachineScreen::stepCount(double amount, bool wheelPrize, uint64_t owed) {
  // The counter goes on from where the last count-up left it; only a spin start resets it.
  if (countSkipped) winMoneyAnim = amount;
  winMoneyAnim += std::ceil(amount / timing->countSteps);
  showCountedWin();
  showCredit(prnt.ddSo.balanceOr0() + winMoneyAnim);
  if (winMoneyAnim < amount) {
    auto self = shared_from_this();
    rt.clock.after(countStepMs,
                   [self, amount, wheelPrize, owed] { self->stepCount(amount, wheelPrize, owed); });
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
  creditCountUp(amount, owed);
  startWhatComesNext(amount, wheelPrize, owed);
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

void MachineScreen::startWhatComesNext(double amount, bool wheelPrize, uint64_t owed) {
  // A screen the player has left starts no crazy respin out of sight, but a
  // spin it left on the wheel stop still has its wheel turned, out of sight, and its prize paid.
  const bool crazyRespin = machineRules.feature == rules::ReelFeature::crazyRespin;
  if (wheelPrize) wheelPrizeCounted();
  if (num3 && *num3 == machineRules.wheelStop && !wheelUp()) {
    // -1: the wheel prize's own count-up must not start the wheel again.
    num3 = -1;
    activateSpinWheel();
    if (!onStage()) leaveWheel();
  } else if (wheelUp() || (crazyStatus && owed != crazyOwed)) {
    // Another count-up (a level-up reward, the gift) ended while the wheel is up: the wheel keeps
    // the controls locked until its own prize has counted up, or a spin could start under it.
    // Or it ended while a crazy respin waits or runs: the respin stays as it is, free and with
    // the controls locked, until its own count-up ends.
  } else if (crazyRespin && onStage() && !bonusState_.miniGamePage && amount > 0 &&
             amount <= machineRules.crazyRespinMaxBets * betMoney && !crazyStatus && num1 && num2 &&
             num3) {
    activateCrazy();
  } else {
    crazyStatus = false;
    crazyOwed = 0;
    enableButton();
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
