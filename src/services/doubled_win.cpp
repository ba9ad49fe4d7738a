#include "services/doubled_win.h"

#include <string>

#include "shell/machine_page.h"

namespace services {

namespace {

// Shows the countdown in place of the video button (on), or the video button again (off).
void showCountdown(shell::MachinePage& machine, bool on) {
  auto view = machine.view();
  if (!view) return;
  if (auto* t = view->find("timerDisp")) t->visible = on;
  if (auto* b = view->find("buttonCont.videoBtn")) b->visible = !on;
}

}  // namespace

DoubledWin::DoubledWin(platform::Clock& clock, bool& flag)
    : doubleTimerActive(flag), doubleCountTimer(clock.createTimer(tickMs, 0)) {
  doubleCountTimer->onTimer = [this] { startCountDown(); };
}

DoubledWin::~DoubledWin() {
  // The ticker calls back into this object; it must not outlive it.
  doubleCountTimer->stop();
  doubleCountTimer->onTimer = nullptr;
}

void DoubledWin::onVideoAdFinished(double value) {
  if (value != rewardedValue) return;
  doubleTimerActive = true;
  doubleTimeLeft = periodSeconds;
  auto asker = lastMachinePlayed.lock();
  // A period restarted for another machine takes the countdown with it; the one that showed it
  // gets its video button back.
  if (auto previous = shownOn_.lock(); previous && previous != asker) showCountdown(*previous, false);
  shownOn_ = asker;
  if (asker) showCountdown(*asker, true);
  doubleCountTimer->start();  // a restart keeps the running ticker and its phase
}

void DoubledWin::startCountDown() {
  doubleTimeLeft -= 1;
  doubleTimerActive = true;
  auto machine = shownOn_.lock();
  if (machine)
    if (auto view = machine->view())
      if (auto* t = view->find("timerDisp.doubleTimeLeftText")) t->text = std::to_string(doubleTimeLeft) + " Sec";
  if (doubleTimeLeft <= 0) endPeriod();
}

void DoubledWin::endPeriod() {
  if (auto machine = shownOn_.lock()) showCountdown(*machine, false);
  shownOn_.reset();
  doubleTimerActive = false;
  doubleCountTimer->stop();
}

void DoubledWin::machineLeft(const shell::MachinePage* machine) {
  if (!machine) return;
  if (auto shown = shownOn_.lock(); shown.get() == machine) {
    // A left screen may live on until its spin settles; it keeps no countdown that stopped.
    showCountdown(*shown, false);
    shownOn_.reset();
  }
  if (lastMachinePlayed.lock().get() == machine) lastMachinePlayed.reset();
}

}  // namespace services
