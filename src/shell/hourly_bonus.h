#pragma once
#include <cstdint>
#include <memory>

#include "platform/clock.h"
#include "platform/runtime.h"

namespace shell {

class Main;

// The lobby's hourly bonus of 500 credits: the countdown toward the saved due time, the collect
// button, the coin flight to the credits and the frame-by-frame count-up into the balance. It
// belongs to the shell, so a count-up under way finishes even when the player opens a machine.
class HourlyBonus {
 public:
  static constexpr double bonusAmount = 500;
  static constexpr double hourMs = 3600000;
  static constexpr int DAILY_NOTIFICATION_ID = 1234;

  explicit HourlyBonus(Main& main);
  ~HourlyBonus();

  double bonusAmountWon = 0;  // collected, not yet counted into the balance
  double targetDate = 0;      // due time of the countdown, ms since the epoch

  void checkHourlyBonus();
  void setTimeLeftForBonus();
  void calculateTimeLeft();
  void collectHourlyBonus();
  void createCoinAnimation(double x, double y);
  void removeCoin(int index);
  void coinAnimationFinished();
  void onEnterFrame();
  void loopWin();
  void stopWinSound();
  // "59 : 07": minutes (not capped at 59) and seconds, each with a leading zero below 10.
  static std::string formatTimeLeft(double secondsLeft);
  // The step by which the count-up moves the balance, by what is left to count.
  static double countStep(double left);

 private:
  // Writes what the bonus still owes into the credits in play; the caller saves.
  void owe();
  platform::DisplayObject* clip();
  void tick();
  void showReady();
  Main& main_;
  std::shared_ptr<platform::Timer> timerLeft_;
  std::shared_ptr<platform::Timer> coinTimer_;
  std::shared_ptr<platform::SoundChannel> countSound_;
  uint64_t frameListener_ = 0;
  uint64_t owed_ = 0;  // the collected bonus still owed, in the profile's credits in play
  double coinFromX_ = 0, coinFromY_ = 0;
};

}  // namespace shell
