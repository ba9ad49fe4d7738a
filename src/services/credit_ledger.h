#pragma once
// An observer of every change of the player's balance and of what each win is made of. The game
// calls it where it moves credits; it changes nothing in the game. With no ledger set (the game as
// played) every call is a no-op. A simulator sets one per thread, one per game it runs.

namespace services {

// Why the balance moved.
enum class BalanceEntry {
  spinStake,    // a paid spin's bet
  countUp,      // the end of a count-up credits its amount (spin win, wheel prize, reward, gift)
  donStake,     // a double-or-nothing stake leaves the balance
  donReturned,  // a stake given back (screen left before the guess, or an interrupted run)
  hourlyBonus,  // one step of the hourly bonus count-up
  gift,         // the no-credits gift paid straight into the balance
  startRepair,  // an empty or missing balance made 50000 at start-up
  levelUpLeft,  // a level-up reward paid straight in: its page left with the machine unclosed
  recovered,    // a credit an earlier run left in play, paid at start-up (one call a credit)
  recoveredLevelUp,  // the level-up reward that a recovered credit's diamonds complete at start-up
};

// What a count-up's amount is made of.
enum class WinSource {
  payRules,         // the spin's own pay (bet x multiple)
  doubledWin,       // the extra of a doubled-win period
  multiplierPick,   // the extra of a pick multiplier
  wheelPrize,       // a prize wheel's prize
  jackpot,          // the progressive jackpot sector
  doubleOrNothing,  // a double-or-nothing payout
  levelUp,          // the level-up reward
  gift,             // the no-credits gift counted up on a machine
};

class CreditLedger {
 public:
  virtual ~CreditLedger() = default;
  // delta > 0 for credits, < 0 for stakes.
  virtual void balanceChanged(double delta, BalanceEntry entry) = 0;
  virtual void awarded(double amount, WinSource source) = 0;
  // A spin's settled win: its pay, whether a doubled-win period doubled it and the pick multiplier
  // (1: none). Awards the three parts in the settlement's own order of operations, so that they
  // add up to its amount exactly.
  virtual void spinWin(double pay, bool doubled, double multiplier);
};

// The ledger of the game running on this thread (null: none).
void setCreditLedger(CreditLedger* ledger);
CreditLedger* creditLedger();

inline void ledgerCredit(double amount, BalanceEntry entry) {
  if (auto* l = creditLedger()) l->balanceChanged(amount, entry);
}
inline void ledgerStake(double amount, BalanceEntry entry) {
  if (auto* l = creditLedger()) l->balanceChanged(-amount, entry);
}
inline void ledgerAward(double amount, WinSource source) {
  if (auto* l = creditLedger()) l->awarded(amount, source);
}
inline void ledgerSpinWin(double pay, bool doubled, double multiplier) {
  if (auto* l = creditLedger()) l->spinWin(pay, doubled, multiplier);
}

}  // namespace services
