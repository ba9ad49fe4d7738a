#pragma once
#include <memory>

#include "platform/clock.h"
#include "services/countdown_view.h"

namespace services {

// The doubled-win period that a rewarded video buys: for 60 one-second ticks the shell's
// doubleTimerActive is true, and the machine that asked shows the seconds left (timerDisp) in
// place of its video button (buttonCont.videoBtn). The period belongs to the shell and outlives
// the machine; machines are held weakly, so a countdown never reaches a screen that is gone.
class DoubledWin {
 public:
  static constexpr double rewardedValue = 4999;  // the outcome of a video watched to its reward
  static constexpr int periodSeconds = 60;       // ticks of one period
  static constexpr double tickMs = 1000;

  // `doubleTimerActive` is the shell's flag, read by settlement when a spin's win is known.
  DoubledWin(platform::Clock& clock, bool& doubleTimerActive);
  ~DoubledWin();
  DoubledWin(const DoubledWin&) = delete;
  DoubledWin& operator=(const DoubledWin&) = delete;

  bool& doubleTimerActive;
  int doubleTimeLeft = 0;                             // seconds left in the period
  std::shared_ptr<platform::Timer> doubleCountTimer;  // the 1000 ms ticker
  std::weak_ptr<CountdownView> lastMachinePlayed;     // the machine that asked last

  // A machine asks for a rewarded video; remembered until the outcome arrives.
  void askedBy(std::weak_ptr<CountdownView> machine) { lastMachinePlayed = std::move(machine); }
  // The outcome of a closed rewarded video: only rewardedValue starts (or restarts) the period.
  void onVideoAdFinished(double value);
  // The shell has left `machine`: the period runs on, shown on no screen until it ends.
  void machineLeft(const CountdownView* machine);

  // The machine that shows the countdown now, if any.
  std::shared_ptr<CountdownView> countdownMachine() const { return shownOn_.lock(); }

 private:
  void startCountDown();
  void endPeriod();

  // The machine showing the countdown. Usually lastMachinePlayed; kept apart so that a request
  // that ends without its reward does not move a running countdown away from its machine.
  std::weak_ptr<CountdownView> shownOn_;
};

}  // namespace services
