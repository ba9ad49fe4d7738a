/*
 * Runs the bonus from countdown to payment. checkHourlyBonus shows the ready frame or starts the
 * ticker; a collect records the debt and the next due time in one save and sends off ten coins,
 * and the last of them starts the frame listener that counts the amount into the balance.
 * bonusAmountWon is what is still to count, and owe() keeps the profile's credit equal to it. The
 * clip is looked up on each use because the lobby may be gone meanwhile.
 */
#include "shell/hourly_bonus.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/format.h"
#include "platform/wallclock.h"
#include "services/credit_ledger.h"
#include "shell/lobby.h"
#include "shell/main.h"

namespace shell {

using platform::DisplayObject;

HourlyBonus::HourlyBonus(Main& main) : main_(main) {
  timerLeft_ = main.rt.clock.createTimer(1000, 0);
  timerLeft_->onTimer = [this] { tick(); };
}

HourlyBonus::~HourlyBonus() {
  timerLeft_->stop();
  if (coinTimer_) coinTimer_->stop();
  if (frameListener_) main_.rt.clock.removeFrameListener(frameListener_);
}

DisplayObject* HourlyBonus::clip() {
  return main_.lobbyPage ? main_.lobbyPage->el("hourlyBonusMc") : nullptr;
}

void HourlyBonus::checkHourlyBonus() {
  if (auto* mc = clip()) {
    // The button exists on the ready frame only; its handler stays with it across frames, and it
    // collects only while the clip shows the ready state.
    for (auto& c : mc->allChildren())
      if (c->name == "collectBtn")
        c->onTap = [this](platform::TapEvent&) {
          if (auto* m = clip(); m && m->currentFrame() == 2) collectHourlyBonus();
        };
  }
  // No stored due time means ready at once. One already past goes through the ticker, whose first
  // tick shows the ready frame.
  if (!main_.ddSo.lastPlayed()) showReady();
  else calculateTimeLeft();
}

void HourlyBonus::showReady() {
  if (auto* mc = clip()) {
    mc->gotoAndStop(2);
    mc->visible = true;
    main_.rt.announce("Hourly bonus ready to collect");
  }
}

void HourlyBonus::setTimeLeftForBonus() {
  platform::LocalTime due = platform::toLocal(main_.rt.wallClockMs() + hourMs);
  // Seconds are cut off, so the wait is up to a minute short of the hour: a collect at 10:15:42 is
  // due at 11:15:00.
  due.second = 0;
  due.millisecond = 0;
  targetDate = platform::fromLocal(due);
  main_.ddSo.setLastPlayed(targetDate);
  main_.ddSo.save();
}

void HourlyBonus::calculateTimeLeft() {
  if (auto* mc = clip()) mc->visible = false;
  targetDate = main_.ddSo.lastPlayed().value_or(main_.rt.wallClockMs());
  timerLeft_->start();  // keeps running if it already runs: one ticker only
}

std::string HourlyBonus::formatTimeLeft(double secondsLeft) {
  long minutes = static_cast<long>(std::floor(secondsLeft / 60));
  long seconds = static_cast<long>(std::floor(std::fmod(secondsLeft, 60)));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%ld : %s%ld", minutes < 10 ? "0" : "", minutes,
                seconds < 10 ? "0" : "", seconds);
  return buf;
}

void HourlyBonus::tick() {
  double secondsLeft = (targetDate - main_.rt.wallClockMs()) / 1000.0;
  auto* mc = clip();
  if (secondsLeft > 0) {
    // With no lobby the ticker keeps running, so a lobby shown later gets its countdown.
    if (!mc) return;
    mc->gotoAndStop(1);
    mc->visible = true;
    if (auto* t = mc->getChildByName("bonusTimeLeft")) t->text = formatTimeLeft(secondsLeft);
  } else {
    timerLeft_->stop();
    showReady();
  }
}

void HourlyBonus::collectHourlyBonus() {
  bonusAmountWon += bonusAmount;
  // Owed from the collect on, saved below with the next due time; each step of the count moves
  // its share from here into the balance.
  owe();
  auto* mc = clip();
  if (mc) mc->gotoAndStop(1);
  createCoinAnimation(mc ? mc->x : 0, mc ? mc->y : 0);
  setTimeLeftForBonus();
  calculateTimeLeft();
  if (main_.ddSo.notificationsOn()) main_.scheduleHoulyNotification();
}

void HourlyBonus::createCoinAnimation(double x, double y) {
  coinFromX_ = x + 480;
  coinFromY_ = y;
  if (coinTimer_) coinTimer_->stop();
  coinTimer_ = main_.rt.clock.createTimer(100, 10, main_.weak_from_this());
  coinTimer_->onTimer = [this] {
    int index = coinTimer_->currentCount() - 1;
    double toX = 480, toY = 0;
    if (main_.lobbyPage)
      if (auto* credits = main_.lobbyPage->el("totalCredits")) {
        toX = credits->x + 480;
        toY = credits->y;
      }
    DisplayObject::Ptr coin = main_.addOnTop("coinNew");
    coin->name = "coinNew" + std::to_string(index);
    coin->x = coinFromX_;
    coin->y = coinFromY_;
    auto& tw = main_.rt.tweens;
    tw.tween(coin, 1,
             {platform::to("y", toY), platform::to("scaleX", 0.6), platform::to("scaleY", 0.6)});
    // x moves in two legs, 0 to 0.5 s and 0.55 to 1.05 s, so they do not overlap, and the coin is
    // removed after the 1 s tween of y and scale has ended.
    tw.tween(coin, 0.5, {platform::to("x", toX / 2)});
    platform::TweenOptions last;
    last.delaySec = 0.55;
    last.onComplete = [this, index] { removeCoin(index); };
    last.owner = main_.weak_from_this();
    tw.tween(coin, 0.5, {platform::to("x", toX)}, last);
  };
  coinTimer_->start();
}

void HourlyBonus::removeCoin(int index) {
  if (auto* c = main_.view->getChildByName("coinNew" + std::to_string(index)))
    c->removeFromParent();
  // Tested outside the lookup: coin 9 is the last one sent, and the count-up has to start even
  // when its clip is gone.
  if (index == 9) coinAnimationFinished();
}

void HourlyBonus::coinAnimationFinished() {
  if (!countSound_) loopWin();
  // A second listener would take two steps a frame, and only one id could be removed later.
  if (!frameListener_)
    frameListener_ = main_.rt.clock.addFrameListener([this](double) { onEnterFrame(); });
}

void HourlyBonus::loopWin() {
  countSound_ = main_.rt.sound.play("winCountSnd");
  countSound_->onComplete = [this] {
    if (countSound_) loopWin();
  };
}

// Bounds are exclusive: 500 counts as 250, 100, 100 and 50. For multiples of 50 no step is larger
// than what is left, so a bonus ends on exactly 0.
double HourlyBonus::countStep(double left) {
  // clang-format off
  static const double bands[][2] = {{100, 50},         {500, 100},        {1000, 250},       {2500, 500},
                                    {5000, 1000},      {10000, 2500},     {50000, 5000},     {100000, 10000},
                                    {1000000, 50000},  {10000000, 100000}, {100000000, 5000000}};
  // clang-format on
  for (auto& b : bands)
    if (left < b[0]) return b[1];
  return 10000000;
}

void HourlyBonus::onEnterFrame() {
  if (bonusAmountWon >= 1) {
    double step = countStep(bonusAmountWon);
    main_.ddSo.setBalance(main_.ddSo.balanceOr0() + step);
    services::ledgerCredit(step, services::BalanceEntry::hourlyBonus);
    bonusAmountWon -= step;
    // Balance and debt change before the same save: after the first step of 500 the store holds
    // 250 paid and 250 still owed.
    owe();
    if (main_.lobbyPage) main_.lobbyPage->showCredits(main_.ddSo.balanceOr0());
    main_.ddSo.save();
  } else {
    main_.rt.clock.removeFrameListener(frameListener_);
    frameListener_ = 0;
    stopWinSound();
  }
}

void HourlyBonus::owe() {
  auto credits = main_.ddSo.credits();
  if (bonusAmountWon <= 0) {
    // The id is dropped with the credit, since add may give the same number to another one;
    // remove(0) finds nothing.
    credits.remove(std::exchange(owed_, 0));
  } else if (credits.find(owed_)) {
    credits.setAmount(owed_, bonusAmountWon);
  } else {
    owed_ = credits.add(services::credit::hourlyBonus, bonusAmountWon);
  }
}

void HourlyBonus::stopWinSound() {
  if (!countSound_) return;
  // Emptied before the stop, so that an onComplete raised by it does not start the loop again.
  auto playing = std::move(countSound_);
  playing->stop();
  main_.rt.sound.play("winEndSnd");
}

}  // namespace shell
