// One spin: the bet settled and paid, the reels scrolling, the staggered stops on the drawn values,
// the fast spin of reel 3, and the hand-over to the pay evaluation.
#include <algorithm>

#include "machine/bet_ladder.h"
#include "machine/machine_screen.h"
#include "machine/spin_timing.h"
#include "platform/format.h"
#include "services/credit_ledger.h"
#include "services/verified_play.h"

namespace machine {

namespace {

constexpr double scrollBy = 5000;  // one scroll animation: +5000 over 2 s, 2500 px/s
constexpr double scrollSec = 2;
constexpr double overshoot = 15;  // a stopping reel is placed past its stop and settles back
constexpr double settleSec = 0.2;
constexpr double lightMs = 200;          // a lit symbol's light
constexpr double evaluateAfterMs = 200;  // reel 3 stopped -> checkPayout
constexpr double fastSpinBy = 20000;     // 4000 px/s, over 5 s: longer than reel 3 runs on
constexpr double fastSpinSec = 5;

bool isOneOf(const std::vector<double>& set, double v) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

const char* lightsOfTheSpin[] = {"jackpotLight1", "jackpotLight2", "jackpotLight3",
                                 "fastSpinLight"};

}  // namespace

void MachineScreen::moveReel() {
  // The crazy respin is the same start without the bet: nothing lowered, deducted or saved.
  const bool crazy = session.crazy();
  // Values a test forced are no deal's: the play is the device's own.
  const bool forced = rt.random.queued() > 0;
  if (!crazy) lowerBetToBalance();
  clearLastWin();
  // A spin that asks for its deal saves its stake with the dealt outcome, once that is in: a run
  // lost before leaves the stake in the balance, and the deal to be asked for again.
  const bool dealing = !crazy && !forced && prnt.verifiedPlay().verifiable();
  if (!crazy) takeStake(dealing);
  hideSpinLights();
  showCredit(prnt.ddSo.balanceOr0());
  startReels();
  disableButton();
  hidePresentation();
  hideSpinLights();
  playSpinSound(crazy);
  // A paid spin drew its whole outcome at the tap. The crazy respin still takes the two draws of a
  // spin (unused by its stops), so that the random values after it are those they always were.
  if (crazy) {
    drawSpinOdds();
    session.startRespin();
  }
  hideWinLights();
  askSpinDeal(crazy, forced);
}

// A verifiable device asks the server for the play's values once the outcome drawn here is
// saved: the dealt values replace it, drawn by the same code, so that the play pays exactly what a
// draw of those values pays. Until they are in, the reels turn on.
void MachineScreen::askSpinDeal(bool crazy, bool forced) {
  auto& verified = prnt.verifiedPlay();
  if (!verified.verifiable()) return;
  if (forced) return verified.drawnOnDevice("forced");
  dealWaiting_ = true;
  stopDeferred_ = {};
  const platform::FormFields commitment = {
      {"machine", std::string(rules::machineName(machineRules.id))},
      {"bet", platform::formatPlain(session.bet())}};
  auto self = shared_from_this();  // held until the deal is answered or given up: the spin settles
  verified.deal(
      crazy ? "respin" : "spin", commitment,
      [self, crazy](const std::vector<double>* values) { self->spinDealt(crazy, values); });
}

void MachineScreen::spinDealt(bool crazy, const std::vector<double>* values) {
  if (values) {
    platform::Random::Dealt dealt(rt.random, *values);
    if (crazy) drawSpinOdds();
    else session.redeal(drawOutcome(), tapFactors_);
  } else if (!crazy) {
    prnt.ddSo.save();  // the stake and the device's own draw
  }
  dealWaiting_ = false;
  // The reels whose stop came due meanwhile stop now, and the others after them, one after
  // another as they would have.
  double first = -1;
  auto self = shared_from_this();
  for (int n = 1; n <= 3; ++n) {
    const auto i = static_cast<size_t>(n - 1);
    if (first < 0 && !stopDeferred_[i]) continue;
    if (session.shown()[i]) continue;  // stopped already
    const double due = timing->stopAfterMs[i];
    if (first < 0) first = due;
    auto& timer = reelSpinTime[i];
    if (timer) timer->reset();
    timer = rt.clock.createTimer(due - first, 1, self);
    std::weak_ptr<MachineScreen> weak = self;
    timer->onTimer = [weak, n] {
      if (auto s = weak.lock()) s->finishSpin(n);
    };
    timer->start();
  }
  stopDeferred_ = {};
}

// A balance that cannot pay the bet lowers it to an affordable rung; the stepper stays.
void MachineScreen::lowerBetToBalance() {
  const double balance = prnt.ddSo.balanceOr0();
  if (balance < betMoney) {
    betMoney = settledBet(betMoney, balance);
    showBet();
  }
}

void MachineScreen::clearLastWin() {
  winMoney = 0;
  winMoneyAnim = 0;
  showCountedWin();
}

// The outcome is drawn at the tap, and the stake is saved before anything moves, in the same write
// as what the spin will pay: from here on a lost app still pays the spin at its next start.
void MachineScreen::takeStake(bool saveLater) {
  auto& profile = prnt.ddSo;
  const auto stops = drawOutcome();
  profile.setBalance(profile.balanceOr0() - betMoney);
  services::ledgerStake(betMoney, services::BalanceEntry::spinStake);
  tapFactors_ = payFactors();
  session.start(betMoney, stops, tapFactors_, progressiveVal, !saveLater);
}

// The random values in the order the reels have always taken them: the two draws of the spin,
// read by all three stops, then each reel's own.
std::array<double, 3> MachineScreen::drawOutcome() {
  drawSpinOdds();
  std::array<double, 3> stops{};
  for (int n = 1; n <= 3; ++n)
    stops[static_cast<size_t>(n - 1)] =
        rules::drawStop(machineRules.id, n, oddRandom.value_or(0), oddWinRandom.value_or(100),
                        [this] { return rt.random.next(); });
  return stops;
}

void MachineScreen::hideSpinLights() {
  for (const char* name : lightsOfTheSpin)
    if (auto* l = el(name)) l->visible = false;
}

// All three reels scroll; each stops on its own timer, 500 ms apart (a third of that in a quick
// spin, chosen here for the whole spin).
void MachineScreen::startReels() {
  timing = &spinTiming(quickSpinOn());
  for (int n = 1; n <= 3; ++n) spinReel(n);
  auto self = shared_from_this();
  for (int n = 1; n <= 3; ++n) {
    auto& timer = reelSpinTime[static_cast<size_t>(n - 1)];
    if (timer) timer->reset();
    timer = rt.clock.createTimer(timing->stopAfterMs[n - 1], 1, self);
    std::weak_ptr<MachineScreen> weak = self;
    timer->onTimer = [weak, n] {
      if (auto s = weak.lock()) s->finishSpin(n);
    };
    timer->start();
  }
}

// Held only where it is cut when reel 3 stops; the crazy respin's sound is always cut.
void MachineScreen::playSpinSound(bool crazy) {
  if (crazy) {
    spinSound = rt.sound.play("crazySpinSnd");
  } else {
    auto played = rt.sound.play("spinSnd");
    spinSound = machineRules.reels.cutSpinSound ? played : nullptr;
  }
}

// The two draws of the spin, read by all three stops.
void MachineScreen::drawSpinOdds() {
  oddRandom = rules::drawPerSpin(rt.random.next());
  oddWinRandom = rules::drawPerSpin(rt.random.next());
}

// The last spin's win box, wheel animation and win lights are put away; the presentation starts
// small again.
void MachineScreen::hideWinLights() {
  // Put away, they rest on their first frame: a hidden clip left playing would only cost frames.
  for (const char* name : {"winBoxAnim", "wheelSpinAnim"})
    if (auto* w = el(name)) {
      w->gotoAndStop(1);
      w->visible = false;
    }
  animType = "small";
  for (const char* name : {"smallWinLight", "bigWinLight"})
    if (auto* l = el(name)) l->visible = false;
}

void MachineScreen::hidePresentation() {
  if (auto* d = el("DONbtn")) d->visible = false;
  for (int n = 1; n <= 3; ++n)
    if (auto* a = el("animation" + std::to_string(n))) {
      rt.tweens.killTweensOf(a);
      a->visible = false;
      a->gotoAndStop(std::string_view("empty"));
    }
}

void MachineScreen::spinReel(int n) {
  auto r = reel(n);
  if (!r) return;
  platform::TweenOptions o;
  o.ease = platform::Ease::linear();
  o.owner = shared_from_this();
  std::weak_ptr<MachineScreen> weak = shared_from_this();
  // Each scroll starts again from where the last one ended, so the reel never jumps back.
  o.onComplete = [weak, n] {
    if (auto s = weak.lock()) s->spinReel(n);
  };
  rt.tweens.tween(r, scrollSec, {platform::by("y", scrollBy)}, o);
}

void MachineScreen::finishSpin(int n) {
  if (dealWaiting_) {
    stopDeferred_[static_cast<size_t>(n - 1)] = true;
    return;
  }
  auto r = reel(n);
  if (r) rt.tweens.killTweensOf(r.get());

  const double endID = session.landingStop(n);
  if (rules::writesDiagnostic(machineRules.id))
    if (auto* logs = el("logs"))
      logs->text = rules::diagnosticText(machineRules.id, oddRandom.value_or(0),
                                         oddWinRandom.value_or(0), endID);

  const double pos = stopPosition(endID);
  if (r) {
    r->y = pos + overshoot;
    platform::TweenOptions o;
    o.owner = shared_from_this();
    rt.tweens.tween(r, settleSec, {platform::to("y", pos)}, o);
  }
  session.reelStopped(n, endID);

  if (n == 3 && spinSound) {
    spinSound->stop();
    spinSound.reset();
  }

  if (isOneOf(machineRules.reels.litSymbols[static_cast<size_t>(n - 1)], endID)) {
    if (auto light = elPtr("jackpotLight" + std::to_string(n))) {
      light->visible = true;
      rt.clock.after(lightMs, [light] { light->visible = false; });
    }
    rt.sound.play("bigWinStop");
  } else {
    rt.sound.play("reelStopSnd");
  }
  buzz(reelStopBuzzMs);

  const auto& shown = session.shown();
  if (n == 2 && shown[0] && shown[1] && isOneOf(machineRules.reels.fastSpinSymbols, *shown[0]) &&
      isOneOf(machineRules.reels.fastSpinSymbols, *shown[1]))
    startFastSpin();

  if (n == 3) {
    if (machineRules.feature == rules::ReelFeature::nudge) {
      checkNudge(shown[0].value_or(0), shown[1].value_or(0), shown[2].value_or(0));
      return;
    }
    auto self = shared_from_this();
    rt.clock.after(evaluateAfterMs, [self] {
      const auto& s = self->session.shown();
      self->checkPayout(s[0].value_or(0), s[1].value_or(0), s[2].value_or(0));
    });
  }
}

void MachineScreen::startFastSpin() {
  auto self = shared_from_this();
  std::weak_ptr<MachineScreen> weak = self;
  // Reel 3 speeds up; should the long run ever end, it scrolls on normally.
  if (auto r = reel(3)) {
    rt.tweens.killTweensOf(r.get());
    platform::TweenOptions o;
    o.ease = platform::Ease::linear();
    o.owner = self;
    o.onComplete = [weak] {
      if (auto s = weak.lock()) s->spinReel(3);
    };
    rt.tweens.tween(r, fastSpinSec, {platform::by("y", fastSpinBy)}, o);
  }
  // The old stop timer never fires; reel 3 stops 3800 ms after reel 2 (1300 ms in a quick spin).
  auto& timer = reelSpinTime[2];
  if (timer) timer->reset();
  timer = rt.clock.createTimer(timing->fastSpinStopMs, 1, self);
  timer->onTimer = [weak] {
    if (auto s = weak.lock()) s->finishSpin(3);
  };
  timer->start();
  // The light blinks out before reel 3 stops (3.3 s < 3.8 s; 0.9 s < 1.3 s).
  if (auto light = elPtr("fastSpinLight")) {
    rt.tweens.killTweensOf(light.get());
    light->visible = true;
    light->alpha = 1;
    platform::TweenOptions o;
    o.repeat = timing->fastLightFades - 1;
    o.reverse = true;
    o.onComplete = [light] { light->visible = false; };
    rt.tweens.tween(light, 0.3, {platform::to("alpha", 0)}, o);
  }
  rt.sound.play("fastSpinSnd");
}

}  // namespace machine
