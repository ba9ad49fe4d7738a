#pragma once
// The simulator's credit ledger: it keeps the balance the game should hold from every stake and
// credit the game reports, and splits each paid spin's return into its sources.
#include <array>
#include <cstdint>
#include <functional>
#include <map>

#include "services/credit_ledger.h"

namespace sim {

// The sources of a machine's return, in report order.
enum Source {
  payRules,
  wheelPrize,
  jackpot,
  multiplierPick,
  doubledWin,
  doubleOrNothing,
  sourceCount
};
inline constexpr const char* sourceNames[sourceCount] = {
    "pay_rules", "wheel_prizes", "jackpot", "multiplier_pick", "doubled_wins", "double_or_nothing"};
inline constexpr int machineCount = 12;

// Per machine: sums over paid spins of each source's return divided by the spin's bet.
struct MachineTally {
  double spins = 0;
  std::array<double, sourceCount + 1> sum{}, square{};  // the last entry: all sources together
  std::array<double, sourceCount + 1> hits{};           // spins where the source paid anything
  double staked = 0, returned = 0;                      // credits
  // The expected extra of the multipliers and doublings that came, in multiples of the mean pay.
  double multiplierWeight = 0, doubledSpins = 0;
  // The progressive jackpot on the screen when each spin was bought, in bets, summed.
  double jackpotBets = 0;
  // Spins whose own count-up left a crazy respin free to follow (no pick page, still on the
  // screen), by the factor their own win was paid (doubling times multiplier); and those of them
  // in a doubled-win period.
  std::map<double, double> respinsFree, respinsFreeDoubled;
  // What respins started by another count-up's end paid, in bets (see SimLedger::spinWin).
  double otherRespinPay = 0;
  // The awards that came: paid spins by the pay chart's line their own stops paid, wheel prizes
  // by their bets, jackpot sectors; and the most a paid spin returned, in bets.
  std::map<int, double> lineHits;
  std::map<double, double> wheelPrizeHits;
  double jackpotSectors = 0;
  double largestSpinBets = 0;
  void add(const MachineTally& o);
};

class SimLedger : public services::CreditLedger {
 public:
  explicit SimLedger(double startBalance) : expected_(startBalance) {}

  // The machine the next paid spin is on (1..12).
  int machine = 8;

  void balanceChanged(double delta, services::BalanceEntry entry) override;
  void awarded(double amount, services::WinSource source) override;
  void spinWin(double pay, bool doubled, double multiplier) override;

  // The stops the open paid spin drew (at its tap): the pay chart's line they pay is tallied.
  void spinDrawn(const std::array<double, 3>& stops);
  // The progressive jackpot on the screen as the open spin was bought, in bets.
  void jackpotShown(double bets) { spin_.jackpotBets = bets; }
  // Asked as a spin's own count-up ends: whether the game's flow leaves a crazy respin free to
  // follow it (the win itself aside).
  std::function<bool()> respinFree;
  // Ends the open spin (at the end of a run).
  void closeSpin();
  double expectedBalance() const { return expected_; }
  // Count-ups whose parts were reported but not (yet) credited.
  double uncredited() const { return awardedForCountUps_ - countUpCredited_; }

  std::array<MachineTally, machineCount> machines{};
  double levelUpCredits = 0, giftCredits = 0, hourlyCredits = 0, repairCredits = 0;
  double recoveredCredits = 0;  // credits in play an earlier run left, paid at start-up
  int gifts = 0;
  long stakes = 0;  // paid spins started

 private:
  double expected_;
  double awardedForCountUps_ = 0, countUpCredited_ = 0;
  bool open_ = false;
  // The open paid spin, started afresh by each stake.
  struct OpenSpin {
    int machine = 0;
    double bet = 0;
    std::array<double, sourceCount> parts{};
    double multiplier = 1;
    bool doubled = false;
    double jackpotBets = 0;
    // Its settlements: how many, the own win (bets) and the factor it was paid.
    int settlements = 0;
    double ownWin = 0, paidFactor = 1;
    bool doubledFirst = false;
    bool counted = false, freeForRespin = false;  // its own count-up has ended; respin left free
    double otherRespinPay = 0;
  };
  OpenSpin spin_;
};

}  // namespace sim
