#include "services/doubled_win.h"

namespace services {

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
  if (auto previous = shownOn_.lock(); previous && previous != asker)
    previous->showCountdown(false);
  shownOn_ = asker;
  if (asker) asker->showCountdown(true);
  doubleCountTimer->start();  // a restart keeps the running ticker and its phase
}

void DoubledWin::startCountDown() {
  doubleTimeLeft -= 1;
  doubleTimerActive = true;
  auto machine = shownOn_.lock();
  if (machine) machine->showSecondsLeft(doubleTimeLeft);
  if (doubleTimeLeft <= 0) endPeriod();
}

void DoubledWin::endPeriod() {
  if (auto machine = shownOn_.lock()) machine->showCountdown(false);
  shownOn_.reset();
  doubleTimerActive = false;
  doubleCountTimer->stop();
}

void DoubledWin::machineLeft(const CountdownView* machine) {
  if (!machine) return;
  if (auto shown = shownOn_.lock(); shown.get() == machine) {
    // A left screen may live on until its spin settles; it keeps no countdown that stopped.
    shown->showCountdown(false);
    shownOn_.reset();
  }
  if (lastMachinePlayed.lock().get() == machine) lastMachinePlayed.reset();
}

}  // namespace services
