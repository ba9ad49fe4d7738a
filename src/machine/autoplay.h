#pragma once
// Autoplay: spins that start by themselves, each one once the last has settled, until their count
// is used up, a limit is reached or the player stops them. It only decides; the machine screen
// starts every spin through the same path as a tapped Spin.
#include <optional>
#include <string>

namespace machine {

struct AutoplayLimits {
  static constexpr int untilStopped = -1;
  int spins = 10;  // how many spins, or untilStopped
  std::optional<double>
      lossLimit;  // stop once the balance has fallen by more than this from the start
  std::optional<double> winLimitBets;  // stop after a single win of more than this many bets
  bool stopOnOffer = false;            // stop when a win offers double-or-nothing
};

// The panel's choices, in the order it shows them.
inline constexpr int autoplaySpinChoices[] = {10, 25, 50, 100, AutoplayLimits::untilStopped};
inline constexpr double autoplayLossChoices[] = {0, 1000, 10000, 100000};  // 0: no loss limit
inline constexpr double autoplayWinChoices[] = {0, 15, 50, 100};  // × bet; 0: no win limit

// The pause between a settled spin and the next one it starts.
inline constexpr double autoplayPauseMs = 400;

class Autoplay {
 public:
  void start(const AutoplayLimits& limits, double balance);
  void stop() { running_ = false; }
  bool running() const { return running_; }
  // Spins still to start: AutoplayLimits::untilStopped while it runs without a count, 0 when off.
  int left() const { return running_ ? left_ : 0; }
  // What the Spin button shows while autoplay runs.
  std::string leftText() const;

  // One spin started by autoplay.
  void spinStarted();
  // Whether another spin may start after one that won `win` at `bet`, the balance now `balance`.
  // Stops autoplay when not.
  bool another(double balance, double bet, double win);
  const AutoplayLimits& limits() const { return limits_; }

 private:
  AutoplayLimits limits_;
  double startBalance_ = 0;
  int left_ = 0;
  bool running_ = false;
};

}  // namespace machine
