/*
 * Picks bets from the fixed ladder by comparing its rungs with the balance; nothing is stored
 * here, so the caller keeps the returned index or amount.
 */
#include "machine/bet_ladder.h"

namespace machine {

namespace {
constexpr int lastRung = static_cast<int>(betLadder.size()) - 1;
}

int stepBetUp(int betId, double balance) {
  if (betId >= lastRung) return 0;
  if (betLadder[betId + 1] > balance) return 0;
  return betId + 1;
}

int stepBetDown(int betId, double balance) {
  if (betId > 0) return betId - 1;
  // With a balance of 100 this wraps to index 2 (50), since 100 itself is not below it.
  int id = 0;
  for (int i = 0; i <= lastRung; ++i)
    if (betLadder[i] < balance) id = i;
  return id;
}

double maxBetBelow(double current, double balance) {
  double bet = current;
  for (double rung : betLadder)
    if (rung < balance) bet = rung;
  return bet;
}

double settledBet(double bet, double balance) {
  if (balance >= bet) return bet;
  // A bet of 100 on a balance of 70 stops at i = 2 and gives 50.
  for (int i = 0; i < lastRung; ++i)
    if (betLadder[i + 1] > balance) return betLadder[i];
  return betLadder[lastRung];  // not reached: a balance below the bet is below the last rung
}

}  // namespace machine
