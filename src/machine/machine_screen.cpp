// machineScreen: set-up on arrival, layout by screen shape, controls, the bet ladder, the control
// lock and the side controls that call into the shell.
#include "machine/machine_screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "bonus/bonus_state.h"
#include "bonus/don_game.h"
#include "bonus/levels.h"
#include "bonus/multiplier_pick.h"
#include "machine/bet_ladder.h"
#include "machine/pay_chart_page.h"
#include "platform/format.h"
#include "platform/log.h"

namespace machine {

using platform::TapEvent;

MachineScreen::MachineScreen(rules::MachineId id, shell::MachineParent& parent)
    : machineRules(rules::machineRules(id)),
      settings(machineSettings(id)),
      prnt(parent),
      rt(parent.rt),
      betArray(betLadder),
      view_(parent.rt.create(std::string(rules::machineName(id)))) {
  view_->name = std::string(rules::machineName(id));
  resumed_ = session.attach(parent.ddSo, id, bonusState_, [&p = parent] { return p.totalSpins; });
}

MachineScreen::~MachineScreen() {
  if (progressiveTimer) progressiveTimer->stop();
}

DisplayObject::Ptr MachineScreen::elPtr(std::string_view path) const {
  DisplayObject* e = el(path);
  return e ? e->self() : nullptr;
}

void MachineScreen::meOnStage() {
  onStage_ = true;
  layoutByShape();
  setReelWindows();
  wireControls();
  showFirstTexts();
  hideUntilNeeded();
  pulseBadge();
  showQuickSpin(quickSpinOn());
  showLevel();
  if (settings.progressiveJackpot) startProgressiveJackpot();
  showSoundFrame(prnt.soundStatus == "off" ? 2 : 1);
  if (resumed_) resume(*std::exchange(resumed_, std::nullopt));
}

// The visit a lost run left open goes on where it stood.
void MachineScreen::resume(const bonus::SpinSession::Resumed& r) {
  // The bet of the visit's last spin (none before the first).
  if (r.bet > 0) {
    betMoney = r.bet;
    showBet();
  }
  if (settings.progressiveJackpot) {
    progressiveVal = r.progressive;
    if (auto* j = el("jackpotText")) j->text = platform::formatGrouped(progressiveVal);
  }
  if (r.multiplier > 0) {
    bonusState_.singleMultiplier = true;
    bonusState_.singleMultiplierVal = r.multiplier;
    if (auto* t = el("singleMulVal")) t->text = "x" + platform::formatPlain(r.multiplier);
  }
  if (r.pickOpen) bonus::reopenPick(*this);
  session.pickChanged();
  if (r.wheel && !r.wheelValues.empty()) session.wheelDealt(r.wheelValues);
  if (r.wheel) activateSpinWheel();
  prnt.ddSo.save();
}

// The device's own pixels decide the shape. Tall screens stretch the whole machine by 1.15; the
// reel windows and every position below are in the screen's own units, so they stretch with it.
void MachineScreen::layoutByShape() {
  auto& stage = rt.stage;
  stage.scaleMode = platform::ScaleMode::NoScale;
  const double deviceH = stage.stageHeight();
  const double deviceW = stage.stageWidth();
  aspect = deviceH / deviceW;

  auto dimensionText = [&] {
    if (auto* d = el("dimension"))
      d->text = platform::formatPlain(deviceH) + "x" + platform::formatPlain(deviceW) + "$$" +
                platform::formatPlain(prnt.realHeight);
  };
  if (aspect >= 2) {
    prnt.realHeight = 1720;
    dimensionText();
    if (deviceH == 2220 && deviceW == 1080) {
      prnt.realHeight = 1820;
      dimensionText();
    }
    resizeLayout();
    view_->scaleY *= 1.15;
  } else {
    prnt.realHeight = 1708;
    resizeLayout();
  }
  stage.scaleMode = platform::ScaleMode::ShowAll;
}

// Reel windows: the reel's own x and width, the machine's window top and height; the strip wraps
// after its highest whole symbol.
void MachineScreen::setReelWindows() {
  const double period = 200 * (std::floor(machineRules.highestStop) + 1);
  for (int n = 1; n <= 3; ++n) {
    auto r = reel(n);
    if (!r) continue;
    r->window = platform::Rect{r->x, machineRules.reels.windowTop, r->contentBounds().w,
                               machineRules.reels.windowHeight};
    r->wrapPeriod = period;
  }
}

void MachineScreen::showFirstTexts() {
  showBet();
  showCredit(prnt.ddSo.balanceOr0());
  if (auto* t = el("winText")) t->text = "0";
}

// The presentation's pieces are hidden until they have something to show.
void MachineScreen::hideUntilNeeded() {
  if (auto* d = el("DONbtn")) d->visible = false;
  for (int n = 1; n <= 3; ++n)
    if (auto* a = el("animation" + std::to_string(n))) {
      a->visible = false;
      a->gotoAndStop(std::string_view("empty"));
    }
  for (const char* name :
       {"jackpotLight1", "jackpotLight2", "jackpotLight3", "fastSpinLight", "timerDisp"})
    if (auto* e = el(name)) e->visible = false;
}

// The badge pulses for as long as the screen is shown (stopped in removed()); with reduced motion
// it stands still.
void MachineScreen::pulseBadge() {
  if (rt.reducedMotion) return;
  if (auto badge = elPtr("hundredXImg")) {
    platform::TweenOptions o;
    o.repeat = -1;
    o.reverse = true;
    o.stepsPerSec = platform::decorationStepsPerSec;
    rt.tweens.tween(badge, 1, {platform::to("scaleX", 1.1), platform::to("scaleY", 1.1)}, o);
  }
}

void MachineScreen::showLevel() {
  const double level = prnt.ddSo.levelNumber().value_or(1);
  bonusState_.diamondRequired = bonus::diamondRequirement(level);
  drawLevel();
}

// The progressive jackpot, on the machines whose wheel is drawn into the screen: its timer, the
// wheel at rest, the lights off, the amount and the wheel's light.
void MachineScreen::startProgressiveJackpot() {
  progressiveTimer = rt.clock.createTimer(30000, 0, {});
  std::weak_ptr<MachineScreen> weak = weak_from_this();
  progressiveTimer->onTimer = [weak] {
    if (auto s = weak.lock()) s->updateProgressive();
  };
  progressiveTimer->start();
  if (auto* w = el("wheelSpinAnim")) {
    w->gotoAndStop(1);
    w->visible = false;
  }
  if (auto* b = el("bigWinLight")) b->visible = false;
  if (auto* s = el("smallWinLight")) s->visible = false;
  if (auto* j = el("jackpotText")) j->text = platform::formatGrouped(progressiveVal);
  startWheelLight();
}

void MachineScreen::resizeLayout() {
  if (auto* b = el("buttonCont")) b->y = prnt.realHeight;
}

void MachineScreen::wireControls() {
  std::weak_ptr<MachineScreen> weak = weak_from_this();
  // Each handler holds the screen only for the time of its call: a handler that leaves the
  // machine (lobbyBtn) may drop the shell's last reference.
  auto wire = [&](std::string_view path, const std::function<void(MachineScreen&, TapEvent&)>& fn) {
    if (auto* b = el(path))
      b->onTap = [weak, fn](TapEvent& e) {
        if (auto s = weak.lock()) fn(*s, e);
      };
  };
  wire("buttonCont.spinBtn", [](MachineScreen& s, TapEvent&) { s.spinTapped(); });
  if (auto* spin = el("buttonCont.spinBtn"))
    spin->onLongPress = [weak] {
      if (auto s = weak.lock()) s->openAutoplayPanel();
    };
  wire("buttonCont.betOneBtn",
       [](MachineScreen& s, TapEvent& e) { s.alterBet(e.currentTarget->name); });
  if (settings.betMinus != BetMinus::none)
    wire("buttonCont.betMinusBtn", [](MachineScreen& s, TapEvent& e) {
      // Where bet-minus steps up it does exactly what bet-one does.
      s.alterBet(s.settings.betMinus == BetMinus::stepsUp ? std::string("betOneBtn")
                                                          : e.currentTarget->name);
    });
  wire("buttonCont.betMaxBtn", [](MachineScreen& s, TapEvent&) { s.maxAndSpin(); });
  wire("buttonCont.settingBtn", [](MachineScreen& s, TapEvent&) {
    if (s.settings.payChart) s.openPayChart();
    else s.openSettingPage();
  });
  wire("buttonCont.videoBtn", [](MachineScreen& s, TapEvent&) { s.showVideo(); });
  wire("buttonCont.leaderBoardBtn", [](MachineScreen& s, TapEvent&) { s.prnt.showLeaderBoard(); });
  if (settings.sideButtons) {
    wire("settingBtn", [](MachineScreen& s, TapEvent&) { s.openSettingPage(); });
    wire("lobbyBtn", [](MachineScreen& s, TapEvent&) { s.prnt.gotoLobby(); });
  }
  wire("soundOnOff", [](MachineScreen& s, TapEvent&) { s.prnt.changeSoundStatus(); });
  wire("DONbtn", [](MachineScreen& s, TapEvent&) { bonus::openDonGame(s); });
  wire("stageHeight", [](MachineScreen& s, TapEvent&) { s.view_->scaleY *= 1.15; });
}

void MachineScreen::drawLevel() {
  if (auto* bar = el("levelBar")) {
    // The bar is a picture, not a control. Its mask may be scaled to 0 (no diamonds yet), and a
    // zero-scaled element would otherwise be hit by taps anywhere (its transform cannot be undone).
    bar->mouseEnabled = false;
    bar->mouseChildren = false;
  }
  // The level test without animation: a profile that already holds enough diamonds levels up here.
  bonus::updateLevel(*this, false);
  prnt.ddSo.save();
}

void MachineScreen::showBet() {
  if (auto* t = el("betText")) t->text = platform::formatGrouped(betMoney);
}

void MachineScreen::showCredit(double amount) {
  if (auto* t = el("creditText")) t->text = platform::formatGrouped(amount);
}

void MachineScreen::showSoundFrame(int frame) {
  if (auto* s = el("soundOnOff")) s->gotoAndStop(frame);
}

// --- bet ladder ---

void MachineScreen::alterBet(const std::string& pressedName) {
  const double balance = prnt.ddSo.balanceOr0();
  betId = pressedName == "betOneBtn" ? stepBetUp(betId, balance) : stepBetDown(betId, balance);
  betMoney = betArray[static_cast<size_t>(betId)];
  showBet();
  rt.announce("Bet " + platform::formatGrouped(betMoney));
}

void MachineScreen::maxAndSpin() {
  // The stepper keeps its position: the next bet-one steps on from the old rung.
  betMoney = maxBetBelow(betMoney, prnt.ddSo.balanceOr0());
  showBet();
  moveReel();
}

// --- control lock ---

void MachineScreen::disableButton() {
  locked_ = true;
  for (const char* name : {"buttonCont.spinBtn", "buttonCont.betOneBtn", "buttonCont.betMinusBtn",
                           "buttonCont.betMaxBtn"})
    if (auto* b = el(name)) b->mouseEnabled = false;
  if (autoplay.running()) showAutoplayLeft();
}

void MachineScreen::enableButton() {
  locked_ = false;
  for (const char* name : {"buttonCont.spinBtn", "buttonCont.betOneBtn", "buttonCont.betMinusBtn",
                           "buttonCont.betMaxBtn"})
    if (auto* b = el(name)) b->mouseEnabled = true;
}

// --- side controls ---

void MachineScreen::openPayChart() {
  if (!settings.payChart) return;
  closePayChart();
  payChartPage = buildPayChartPage(rt, machineRules.id);
  if (!payChartPage) return;
  view_->addChild(payChartPage);
  std::weak_ptr<MachineScreen> weak = weak_from_this();
  if (auto* close = payChartPage->find("closeBtn"))
    close->onTap = [weak](TapEvent&) {
      if (auto s = weak.lock()) s->closePayChart();
    };
}

void MachineScreen::closePayChart() {
  if (!payChartPage) return;
  payChartPage->removeFromParent();
  payChartPage.reset();
}

void MachineScreen::showQuickSpin(bool on) {
  if (auto* b = el("buttonCont.spinBtn.quickBadge")) b->visible = on;
}

bool MachineScreen::closeOwnOverlay() {
  if (autoplayPanel) closeAutoplayPanel();
  else if (payChartPage) closePayChart();
  else return false;
  return true;
}

void MachineScreen::openSettingPage() { prnt.openSettingPage(true); }

void MachineScreen::showVideo() { prnt.displayIncentivizedAd(0, 4999, this); }

void MachineScreen::showCountdown(bool on) {
  if (auto* t = el("timerDisp")) t->visible = on;
  if (auto* b = el("buttonCont.videoBtn")) b->visible = !on;
}

void MachineScreen::showSecondsLeft(int seconds) {
  if (auto* t = el("timerDisp.doubleTimeLeftText")) t->text = std::to_string(seconds) + " Sec";
}

void MachineScreen::updateProgressive() {
  progressiveVal += 1;
  if (auto* j = el("jackpotText")) j->text = platform::formatGrouped(progressiveVal);
}

void MachineScreen::removed() {
  removed_ = true;
  session.visitEnded();
  stopAutoplay();
  closeAutoplayPanel();
  if (progressiveTimer) progressiveTimer->stop();
  if (auto* badge = el("hundredXImg")) rt.tweens.killTweensOf(badge);
  closePayChart();
  leaveWheel();
  bonus::donScreenRemoved(*this);
  bonus::levelUpScreenRemoved(*this);
}

platform::Json MachineScreen::stateFields() const {
  platform::Json s(platform::Json::Object{});
  platform::Json ladder;
  for (double b : betArray) ladder.push(b);
  s.set("betArray", ladder);
  s.set("betId", betId);
  s.set("betMoney", betMoney);
  s.set("winMoney", winMoney);
  s.set("winMoneyAnim", winMoneyAnim);
  s.set("aspect", aspect);
  s.set("totalSpin", totalSpin);
  auto opt = [&](const char* key, const std::optional<double>& v) {
    if (v) s.set(key, *v);
  };
  opt("num1", session.shown()[0]);
  opt("num2", session.shown()[1]);
  opt("num3", session.shown()[2]);
  s.set("spinPhase", bonus::spinPhaseName(session.phase()));
  opt("oddRandom", oddRandom);
  opt("oddWinRandom", oddWinRandom);
  if (machineRules.hasWinSize) s.set("animType", animType);
  s.set("singleMultiplier", bonusState_.singleMultiplier);
  s.set("singleMultiplierVal", bonusState_.singleMultiplierVal);
  s.set("diamondRequired", bonusState_.diamondRequired);
  if (settings.progressiveJackpot) s.set("progressiveVal", progressiveVal);
  s.set("winId", winId);
  s.set("wheelPhase", wheelPhaseName(prizeWheel.phase));
  if (machineRules.feature == rules::ReelFeature::crazyRespin)
    s.set("crazyStatus", session.crazy());
  s.set("controlsLocked", locked_);
  s.set("payChartOpen", payChartPage != nullptr);
  s.set("autoplayLeft", autoplay.running() && autoplay.left() == AutoplayLimits::untilStopped
                            ? platform::Json("until")
                            : platform::Json(autoplay.left()));
  s.set("autoplayPanel", autoplayPanel != nullptr);
  s.set("quickSpin", quickSpinOn());
  s.set("celebration", std::string(tierName(celebrationTier)));
  bonus::addStateFields(bonusState_, s);
  return s;
}

}  // namespace machine

namespace shell {

std::shared_ptr<MachinePage> createMachinePage(rules::MachineId id, MachineParent& parent) {
  return std::make_shared<machine::MachineScreen>(id, parent);
}

}  // namespace shell
