// The prize wheel: start, turn and stop of the in-machine wheel, the start of the separate wheel
// screen, the prize and its page, the collect, and the wheel decorations.
#include "machine/prize_wheel.h"

#include "services/verified_play.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "machine/machine_screen.h"
#include "machine/wheel_screen.h"
#include "platform/format.h"
#include "platform/log.h"
#include "services/credit_ledger.h"
#include "services/verified_play.h"

namespace machine {

using platform::DisplayObject;

namespace {
constexpr double pulseScale = 1.2;
constexpr double pulseSec = 0.25;  // out, and the same back
constexpr double turnSec = 6;
constexpr double turnsBeforeStop = 5;  // whole turns before the final angle
constexpr double prizeTickMs = 100;
constexpr int prizeTicks = 10;

constexpr double wheelLightTurnSec = 20;
constexpr double blinkFadeSec = 2;
constexpr double blinkOffsetMs = 2000;  // wheelBlink2 starts this much later, so the two alternate
constexpr double insideLightSec = 3;
constexpr double insideLightSize = 1420;
}  // namespace

const char* wheelPhaseName(WheelPhase p) {
  switch (p) {
    case WheelPhase::idle: return "idle";
    case WheelPhase::turning: return "turning";
    case WheelPhase::slidingOut: return "slidingOut";
    case WheelPhase::prizeShown: return "prizeShown";
    case WheelPhase::counting: return "counting";
  }
  return "idle";
}

// --- decorations ---

void WheelDecorations::start(platform::Runtime& rt, DisplayObject& root) {
  stop();
  rt_ = &rt;
  // Lights that turn and blink for ever are decoration: with reduced motion they stand still.
  if (rt.reducedMotion) return;
  // The walk takes in the root itself.
  platform::forEachPresent(&root, [this](DisplayObject* n) { animate(*n); });
}

void WheelDecorations::animate(DisplayObject& node) {
  auto& tweens = rt_->tweens;
  auto forever = [](bool reverse) {
    platform::TweenOptions o;
    o.ease = platform::Ease::linear();
    o.repeat = -1;
    o.reverse = reverse;
    o.stepsPerSec = platform::decorationStepsPerSec;
    return o;
  };
  if (node.name == "wheelLight") {
    auto light = node.self();
    targets_.push_back(light);
    tweens.tween(light, wheelLightTurnSec, {platform::by("rotation", 360)}, forever(false));
  } else if (node.className == "wheelBlink") {
    auto b1 = node.childPtr("wheelBlink1");
    auto b2 = node.childPtr("wheelBlink2");
    if (b1) {
      targets_.push_back(b1);
      tweens.tween(b1, blinkFadeSec, {platform::to("alpha", 0)}, forever(true));
    }
    if (b2) {
      targets_.push_back(b2);
      platform::Tweens* t = &tweens;
      // Cancelled by stop(), so a page closed within the first 2 s leaves nothing running.
      calls_.push_back(rt_->clock.after(blinkOffsetMs, [t, b2, forever] {
        t->tween(b2, blinkFadeSec, {platform::to("alpha", 0)}, forever(true));
      }));
    }
  } else if (node.className == "wheelInsideLight") {
    if (auto light = node.childPtr("light")) {
      targets_.push_back(light);
      // Each play starts again from the first size and opacity.
      platform::TweenOptions o;
      o.repeat = -1;
      o.reverse = false;
      o.stepsPerSec = platform::decorationStepsPerSec;
      tweens.tween(light, insideLightSec,
                   {platform::to("width", insideLightSize), platform::to("height", insideLightSize),
                    platform::to("alpha", 0)},
                   o);
    }
  }
}

void WheelDecorations::stop() {
  if (!rt_) return;
  for (uint64_t id : calls_) rt_->clock.cancel(id);
  calls_.clear();
  for (auto& t : targets_) rt_->tweens.killTweensOf(t.get());
  targets_.clear();
}

// --- the machine's side ---

void MachineScreen::startWheelLight() {
  if (auto* light = el("wheelLight")) prizeWheel.lights.start(rt, *light);
}

void MachineScreen::activateSpinWheel() {
  if (prizeWheel.phase != WheelPhase::idle) {
    // Only a count-up can start the wheel, and none that ends while it is up has reel 3 on the
    // wheel stop; a second wheel over the first would pay one of them twice or lose one.
    platform::logWarning("activateSpinWheel: a wheel is already up; the second start is ignored");
    return;
  }
  prizeWheel.phase = WheelPhase::turning;
  session.wheelStarted();
  if (machineRules.wheel == rules::WheelKind::separateScreen) {
    prizeWheel.wheelScreen = std::make_shared<WheelScreen>(*this);
    prizeWheel.wheelScreen->show();
    // A press before the deal is in turns the wheel once it is.
    std::weak_ptr<WheelScreen> screen = prizeWheel.wheelScreen;
    askWheelDeal([screen] {
      if (auto w = screen.lock()) w->dealIn();
    });
  } else {
    // The sector is drawn (from the wheel's deal, where it is dealt) before the wheel moves.
    auto self = shared_from_this();
    askWheelDeal([self] { self->turnInMachineWheel(); });
    // The wheel's animation starts without waiting for the pulse.
    if (auto* anim = el("wheelSpinAnim")) {
      anim->visible = true;
      anim->play();
    }
  }
  prnt.loadInterAds();
  disableButton();
  if (auto* d = el("DONbtn")) d->visible = false;
}

void MachineScreen::turnInMachineWheel() {
  // The sector is drawn before the wheel moves; the turn ends on it.
  {
    platform::Random::Dealt dealt(rt.random, session.wheelValues());
    winId = drawWinId(rt.random);
  }
  wheelPrizeDrawn(rules::wheelSectors(rules::WheelKind::inMachine)[static_cast<size_t>(winId)]);
  auto wheel = elPtr("wheel");
  if (wheel) {
    wheel->rotation = 0;
    // The pulse, then the turn. Both hold the screen: a wheel left turning still pays.
    auto self = shared_from_this();
    platform::TweenOptions pulse;
    pulse.ease = platform::Ease::linear();
    pulse.repeat = 1;
    pulse.reverse = true;
    pulse.owner = self;
    pulse.onComplete = [self, wheel] {
      platform::TweenOptions turn;
      turn.ease = platform::Ease::quintOut();
      turn.owner = self;
      turn.onComplete = [self] { self->spinOver(); };
      const double angle =
          rules::wheelSectors(rules::WheelKind::inMachine)[static_cast<size_t>(self->winId)]
              .finalAngle;
      self->rt.tweens.tween(wheel, turnSec,
                            {platform::to("rotation", 360 * turnsBeforeStop + angle)}, turn);
      if (self->onStage()) self->prizeWheel.spinSound = self->rt.sound.play("wheelSpinSnd");
    };
    rt.tweens.tween(wheel, pulseSec,
                    {platform::to("scaleX", pulseScale), platform::to("scaleY", pulseScale)},
                    pulse);
  } else {
    // Artwork without a wheel still pays the drawn sector.
    platform::logWarning(
        "activateSpinWheel: the machine's artwork has no \"wheel\"; the prize is paid without a "
        "turn");
    auto self = shared_from_this();
    rt.clock.after(0, [self] { self->spinOver(); });
  }
}

void MachineScreen::askWheelDeal(std::function<void()> then) {
  auto& verified = prnt.verifiedPlay();
  // A wheel brought back by a start-up keeps the values dealt for it.
  if (!session.wheelValues().empty() || !verified.verifiable()) {
    if (then) then();
    return;
  }
  wheelDealWaiting = true;
  auto self = shared_from_this();  // a wheel left waiting still pays
  verified.deal("wheel", {{"machine", std::string(rules::machineName(machineRules.id))}},
                [self, then](const std::vector<double>* values) {
                  self->wheelDealWaiting = false;
                  if (values) self->session.wheelDealt(*values);
                  if (then) then();
                });
}

double MachineScreen::prizeFor(const rules::WheelSector& prize) const {
  return bonus::SpinSession::wheelPrize(prize, progressiveVal, betMoney);
}

void MachineScreen::wheelPrizeDrawn(const rules::WheelSector& prize) {
  // The jackpot may still grow while the wheel turns: the amount is fixed when the wheel stops.
  session.wheelDrawn(prizeFor(prize), betMoney);
}

void MachineScreen::spinOver() {
  if (prizeWheel.spinSound) {
    prizeWheel.spinSound->stop();
    prizeWheel.spinSound.reset();
  }
  removeSpinWheel(rules::wheelSectors(rules::WheelKind::inMachine)[static_cast<size_t>(winId)]);
  if (onStage()) rt.sound.play("wheelSpinEndSnd");
}

void MachineScreen::removeSpinWheel(const rules::WheelSector& prize) {
  if (prizeWheel.phase != WheelPhase::turning) {
    platform::logWarning("removeSpinWheel: no wheel is turning; the prize is not paid twice");
    return;
  }
  const double amount = wheelPrizeAmount(prize);
  session.wheelPrizeFixed(amount);
  prizeWheel.prizeAmount = amount;
  services::ledgerAward(
      amount, prize.jackpot ? services::WinSource::jackpot : services::WinSource::wheelPrize);

  if (prizeWheel.wheelScreen) {
    // The separate wheel slides away first; its page shows the amount at once.
    prizeWheel.phase = WheelPhase::slidingOut;
    auto wheelScreen = prizeWheel.wheelScreen;
    auto self = shared_from_this();
    wheelScreen->slideOut([self, amount] {
      self->prizeWheel.wheelScreen.reset();
      self->showPrizePage(amount, false);
    });
    return;
  }
  showPrizePage(amount, true);
  if (auto* anim = el("wheelSpinAnim")) {
    anim->gotoAndStop(1);
    anim->visible = false;
  }
}

// The sector's prize in credits at the current bet; the jackpot pays the progressive amount,
// which starts again from 50.
double MachineScreen::wheelPrizeAmount(const rules::WheelSector& prize) {
  const double amount = prizeFor(prize);
  if (prize.jackpot) {
    progressiveVal = 50;
    if (auto* j = el("jackpotText")) j->text = platform::formatGrouped(progressiveVal);
  }
  return amount;
}

// The prize page, its amount counted up (counted) or shown at once, and its collect button.
void MachineScreen::showPrizePage(double amount, bool counted) {
  prizeWheel.phase = WheelPhase::prizeShown;
  // A screen the player has left shows no page: its prize is counted up out of sight, as a spin
  // left running is.
  if (!onStage()) {
    collectWheelPrize();
    return;
  }
  auto page = rt.create("spinWheelPopUp");
  page->name = "spinWheelPopUp";
  view_->addChild(page);
  prizeWheel.prizePage = page;
  auto* bonus = page->find("wheelBonus");
  if (counted && bonus) {
    // The counter of each tick is worked out from the tick number, so no rounding piles up.
    bonus->text = "0";
    auto timer = rt.clock.createTimer(prizeTickMs, prizeTicks, weak_from_this());
    auto bonusPtr = bonus->self();
    timer->onTimer = [timer = timer.get(), bonusPtr, amount] {
      const int tick = timer->currentCount();
      bonusPtr->text = platform::formatGrouped(
          tick >= prizeTicks ? amount : std::floor(amount * tick / prizeTicks));
    };
    prizeWheel.prizeCount = timer;
    timer->start();
  } else if (bonus) {
    bonus->text = platform::formatGrouped(amount);
  }
  std::weak_ptr<MachineScreen> weak = weak_from_this();
  if (auto* collect = page->find("collectBtn"))
    collect->onTap = [weak](platform::TapEvent&) {
      if (auto s = weak.lock()) s->collectWheelPrize();
    };
}

void MachineScreen::collectWheelPrize() {
  if (prizeWheel.phase != WheelPhase::prizeShown) return;  // a second press on the same page
  prizeWheel.phase = WheelPhase::counting;
  const bool shown = prizeWheel.prizePage != nullptr;
  if (prizeWheel.prizeCount) {
    prizeWheel.prizeCount->stop();
    prizeWheel.prizeCount.reset();
  }
  // The full amount, also when the page's own count has not finished.
  countWheelPrize(prizeWheel.prizeAmount, session.wheelCredit());
  if (shown) {
    replayWin();
    prizeWheel.prizePage->removeFromParent();
    prizeWheel.prizePage.reset();
    prnt.showInterAds();
  }
}

void MachineScreen::leaveWheel() {
  // The player leaves while the wheel is up: nothing of it may be lost. A wheel still waiting for
  // its button is turned out of sight, a turning one runs on (its tweens hold the screen), and a
  // prize page still up is collected.
  if (prizeWheel.spinSound) {
    prizeWheel.spinSound->stop();
    prizeWheel.spinSound.reset();
  }
  prizeWheel.lights.stop();
  if (auto* anim = el("wheelSpinAnim")) anim->stop();
  switch (prizeWheel.phase) {
    case WheelPhase::turning:
      if (prizeWheel.wheelScreen && !prizeWheel.wheelScreen->spun())
        prizeWheel.wheelScreen->spinTheWheel();
      break;
    case WheelPhase::prizeShown:
      // Collected without the page: no count sound and no interstitial over the lobby.
      if (prizeWheel.prizePage) {
        prizeWheel.prizePage->removeFromParent();
        prizeWheel.prizePage.reset();
      }
      collectWheelPrize();
      break;
    case WheelPhase::slidingOut:  // the end of the slide finds the screen left and collects
    case WheelPhase::idle:
    case WheelPhase::counting: break;
  }
}

}  // namespace machine
