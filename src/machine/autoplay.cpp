/*
 * Counts the spins down and decides after each settled one whether another may follow; the caller
 * reports starts through spinStarted and results through another.
 */
#include "machine/autoplay.h"

namespace machine {

void Autoplay::start(const AutoplayLimits& limits, double balance) {
  limits_ = limits;
  startBalance_ = balance;
  left_ = limits.spins;
  running_ = limits.spins != 0;
}

std::string Autoplay::leftText() const {
  if (!running_) return "";
  return left_ == AutoplayLimits::untilStopped ? "AUTO" : std::to_string(left_);
}

void Autoplay::spinStarted() {
  // untilStopped is -1, so the test on left_ keeps an endless run from being counted.
  if (running_ && left_ > 0) --left_;
}

bool Autoplay::another(double balance, double bet, double win) {
  if (!running_) return false;
  const bool countUsed = left_ == 0;
  // Only a fall beyond the limit stops: from 5000 with a limit of 1000, 4000 goes on and 3999 ends
  // it.
  const bool lossReached =
      limits_.lossLimit && *limits_.lossLimit > 0 && startBalance_ - balance > *limits_.lossLimit;
  const bool winReached =
      limits_.winLimitBets && *limits_.winLimitBets > 0 && win > *limits_.winLimitBets * bet;
  // The next spin would be refused its stake: autoplay never lowers the bet by itself.
  const bool cannotPay = balance < bet;
  if (countUsed || lossReached || winReached || cannotPay) running_ = false;
  return running_;
}

}  // namespace machine
