// Autoplay on the machine screen: its start, the next spin after each settled one, its stops, the
// Spin button's count and the panel that starts it.
#include "machine/autoplay_panel.h"
#include "machine/machine_screen.h"

namespace machine {

bool MachineScreen::startAutoplay(const AutoplayLimits& limits) {
  closeAutoplayPanel();
  if (!onStage() || locked_ || wheelUp() || playerBusyElsewhere()) return false;
  if (prnt.ddSo.balanceOr0() < betMoney) return false;
  autoplay.start(limits, prnt.ddSo.balanceOr0());
  if (!autoplay.running()) return false;
  rt.announce(limits.spins == AutoplayLimits::untilStopped
                  ? std::string("Autoplay started until stopped")
                  : "Autoplay started, " + std::to_string(limits.spins) +
                        (limits.spins == 1 ? " spin" : " spins"));
  autoplay.spinStarted();
  showAutoplayLeft();
  moveReel();
  return true;
}

void MachineScreen::stopAutoplay() {
  if (autoplay.running()) rt.announce("Autoplay stopped");
  autoplay.stop();
  if (autoplayTimer_) {
    autoplayTimer_->stop();
    autoplayTimer_.reset();
  }
  showAutoplayLeft();
}

// While autoplay runs, a tap on Spin stops it, the spin under way settling as usual.
void MachineScreen::spinTapped() {
  if (autoplay.running()) stopAutoplay();
  else moveReel();
}

// The Spin button shows the spins left and stays tappable, so that a tap can stop autoplay.
void MachineScreen::showAutoplayLeft() {
  if (auto* badge = el("buttonCont.spinBtn.autoplayBadge")) badge->visible = autoplay.running();
  if (auto* t = el("buttonCont.spinBtn.autoplayBadge.autoplayText")) t->text = autoplay.leftText();
  if (auto* b = el("buttonCont.spinBtn")) b->mouseEnabled = autoplay.running() || !locked_;
}

// Something that waits for the player is in front: a dialog, a message (level up, rate), an
// overlay, a bonus game, the pay chart or the panel.
bool MachineScreen::playerBusyElsewhere() const {
  return rt.dialogOpen() || rt.modals.busy() || prnt.overlayOpen() || bonusState_.miniGamePage ||
         bonusState_.donGame || payChartPage || autoplayPanel;
}

// The end of every count-up. A spin's settlement leaves the controls free; then the next spin
// follows after a pause. A bonus game or a message that came up stops autoplay: it waits for the
// player.
void MachineScreen::afterCountUp(double amount) {
  if (!autoplay.running()) return;
  if (wheelUp() || bonusState_.miniGamePage || rt.modals.busy()) {
    stopAutoplay();
    return;
  }
  // A crazy respin under way ends in a count-up of its own.
  if (locked_) return;
  const auto* offer = el("DONbtn");
  if (autoplay.limits().stopOnOffer && amount > 0 && offer && offer->visible) {
    stopAutoplay();
    return;
  }
  if (!autoplay.another(prnt.ddSo.balanceOr0(), betMoney, amount)) {
    rt.announce("Autoplay stopped");
    stopAutoplay();
    return;
  }
  if (autoplayTimer_) autoplayTimer_->stop();
  auto self = shared_from_this();
  autoplayTimer_ = rt.clock.createTimer(autoplayPauseMs, 1, self);
  std::weak_ptr<MachineScreen> weak = self;
  autoplayTimer_->onTimer = [weak] {
    if (auto s = weak.lock()) s->autoplayNext();
  };
  autoplayTimer_->start();
}

void MachineScreen::autoplayNext() {
  autoplayTimer_.reset();
  if (!autoplay.running()) return;
  // A celebration still up is waited for.
  if (celebrationPage) {
    afterCountUp(0);
    return;
  }
  if (!onStage() || locked_ || wheelUp() || playerBusyElsewhere() ||
      prnt.ddSo.balanceOr0() < betMoney) {
    stopAutoplay();
    return;
  }
  autoplay.spinStarted();
  showAutoplayLeft();
  moveReel();
}

void MachineScreen::openAutoplayPanel() {
  closeAutoplayPanel();
  if (!onStage() || locked_ || wheelUp()) return;
  std::weak_ptr<MachineScreen> weak = weak_from_this();
  autoplayPanel = buildAutoplayPanel(
      rt,
      [weak](const AutoplayLimits& limits) {
        if (auto s = weak.lock()) s->startAutoplay(limits);
      },
      [weak] {
        if (auto s = weak.lock()) s->closeAutoplayPanel();
      });
  if (autoplayPanel) view_->addChild(autoplayPanel);
}

void MachineScreen::closeAutoplayPanel() {
  if (!autoplayPanel) return;
  autoplayPanel->removeFromParent();
  autoplayPanel.reset();
}

}  // namespace machine
