// The simulator's ledger: each paid spin's return split into its sources, per credit staked.
#include <gtest/gtest.h>

#include <functional>

#include "sim_ledger.h"

using services::BalanceEntry;
using services::WinSource;

TEST(SimLedger, SplitsEachPaidSpinIntoItsSources) {
  struct Case {
    const char* name;
    std::function<void(sim::SimLedger&)> events;  // after a paid spin of 10 on gameEight
    std::array<double, sim::sourceCount> perBet;  // the spin's return by source, per credit staked
    double multiplierWeight, doubledSpins;
    double balanceChange;  // all the events together, the stake included
  };
  const Case cases[] = {
      {"a plain win",
       [](sim::SimLedger& l) {
         l.spinWin(30, false, 1);
         l.balanceChanged(30, BalanceEntry::countUp);
       },
       {3, 0, 0, 0, 0, 0},
       0,
       0,
       20},
      {"doubled, then multiplied",
       [](sim::SimLedger& l) {
         l.spinWin(30, true, 4);  // 30, +30 doubled, +180 multiplied
         l.balanceChanged(240, BalanceEntry::countUp);
       },
       {3, 0, 0, 18, 3, 0},
       6,
       1,
       230},
      {"a losing spin under a multiplier still uses it up",
       [](sim::SimLedger& l) {
         l.spinWin(0, false, 8);
         l.balanceChanged(0, BalanceEntry::countUp);
       },
       {0, 0, 0, 0, 0, 0},
       7,
       0,
       -10},
      {"a crazy respin pays the pay rules again, the multiplier once",
       [](sim::SimLedger& l) {
         l.spinWin(20, false, 2);
         l.balanceChanged(40, BalanceEntry::countUp);
         l.spinWin(20, false, 1);
         l.balanceChanged(20, BalanceEntry::countUp);
       },
       {4, 0, 0, 2, 0, 0},
       1,
       0,
       50},
      {"a wheel prize and the jackpot",
       [](sim::SimLedger& l) {
         l.spinWin(0, false, 1);
         l.balanceChanged(0, BalanceEntry::countUp);
         l.awarded(150, WinSource::wheelPrize);
         l.balanceChanged(150, BalanceEntry::countUp);
         l.awarded(500, WinSource::jackpot);
         l.balanceChanged(500, BalanceEntry::countUp);
       },
       {0, 15, 50, 0, 0, 0},
       0,
       0,
       640},
      {"double-or-nothing won",
       [](sim::SimLedger& l) {
         l.spinWin(30, false, 1);
         l.balanceChanged(30, BalanceEntry::countUp);
         l.balanceChanged(-30, BalanceEntry::donStake);
         l.awarded(60, WinSource::doubleOrNothing);
         l.balanceChanged(60, BalanceEntry::countUp);
       },
       {3, 0, 0, 0, 0, 3},
       0,
       0,
       50},
      {"double-or-nothing given back",
       [](sim::SimLedger& l) {
         l.spinWin(30, false, 1);
         l.balanceChanged(30, BalanceEntry::countUp);
         l.balanceChanged(-30, BalanceEntry::donStake);
         l.balanceChanged(30, BalanceEntry::donReturned);
       },
       {3, 0, 0, 0, 0, 0},
       0,
       0,
       20},
      {"rewards and bonuses are no machine's return",
       [](sim::SimLedger& l) {
         l.spinWin(0, false, 1);
         l.balanceChanged(0, BalanceEntry::countUp);
         l.awarded(400, WinSource::levelUp);
         l.balanceChanged(400, BalanceEntry::countUp);
         l.balanceChanged(500, BalanceEntry::hourlyBonus);
       },
       {0, 0, 0, 0, 0, 0},
       0,
       0,
       890},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimLedger l(1000);
    l.machine = 8;
    l.balanceChanged(-10, BalanceEntry::spinStake);
    c.events(l);
    l.closeSpin();
    l.closeSpin();  // a second close adds nothing
    const sim::MachineTally& t = l.machines[7];
    EXPECT_EQ(t.spins, 1);
    EXPECT_EQ(t.staked, 10);
    double all = 0;
    for (int s = 0; s < sim::sourceCount; ++s) {
      EXPECT_EQ(t.sum[s], c.perBet[s]) << sim::sourceNames[s];
      all += c.perBet[s];
    }
    EXPECT_EQ(t.sum[sim::sourceCount], all);
    EXPECT_EQ(t.multiplierWeight, c.multiplierWeight);
    EXPECT_EQ(t.doubledSpins, c.doubledSpins);
    EXPECT_EQ(l.expectedBalance(), 1000 + c.balanceChange);
    EXPECT_EQ(l.uncredited(), 0) << "every part reported was credited";
  }
}

// What the exact figures of the game's flow are taken from: the jackpot on the screen at each spin,
// and whether a spin's own count-up left its crazy respin free, by the factor its win was paid; a
// respin that another count-up started is counted apart, at what it paid.
TEST(SimLedger, KeepsTheFlowTheExactFiguresFollow) {
  sim::SimLedger l(1000);
  l.machine = 12;  // crazy respins up to 4 bets
  bool free = true;
  l.respinFree = [&] { return free; };
  auto spin = [&](double jackpot, double win, bool doubled, double multiplier) {
    l.balanceChanged(-10, BalanceEntry::spinStake);
    l.jackpotShown(jackpot);
    l.spinWin(win, doubled, multiplier);
    l.balanceChanged(win * (doubled ? 2 : 1) * multiplier, BalanceEntry::countUp);
  };
  spin(50, 20, false, 1);  // a small win, free: its respin follows
  l.spinWin(20, false, 1);
  l.balanceChanged(20, BalanceEntry::countUp);
  spin(51, 20, true, 1);  // doubled, free; no respin came (the doubled win is over the limit)
  free = false;
  spin(52, 10, false, 1);  // the pick opened: not free
  free = true;
  spin(53, 300, false, 1);  // a big win, then a small level-up reward's count-up repays the stops
  l.awarded(30, WinSource::levelUp);
  l.balanceChanged(30, BalanceEntry::countUp);
  l.spinWin(300, false, 1);
  l.balanceChanged(300, BalanceEntry::countUp);
  l.closeSpin();
  const sim::MachineTally& t = l.machines[11];
  EXPECT_EQ(t.spins, 4);
  EXPECT_EQ(t.jackpotBets, 50 + 51 + 52 + 53);
  EXPECT_EQ(t.respinsFree, (std::map<double, double>{{1, 2}, {2, 1}}));
  EXPECT_EQ(t.respinsFreeDoubled, (std::map<double, double>{{2, 1}}));
  EXPECT_EQ(t.otherRespinPay, 30);
  EXPECT_EQ(t.sum[sim::payRules], 2 + 2 + 2 + 1 + 30 + 30);
}

TEST(SimLedger, AReturnBelongsToTheSpinBeforeIt) {
  sim::SimLedger l(0);
  l.machine = 1;
  l.balanceChanged(-10, BalanceEntry::spinStake);
  l.spinWin(50, false, 1);
  l.machine = 2;  // the player moved on; the wheel prize of the first spin comes late
  l.awarded(100, WinSource::wheelPrize);
  l.balanceChanged(-5, BalanceEntry::spinStake);
  l.spinWin(5, false, 1);
  l.closeSpin();
  EXPECT_EQ(l.machines[0].sum[sim::wheelPrize], 10);
  EXPECT_EQ(l.machines[0].sum[sim::payRules], 5);
  EXPECT_EQ(l.machines[1].sum[sim::payRules], 1);
  EXPECT_EQ(l.machines[1].spins, 1);
  EXPECT_EQ(l.uncredited(), 155) << "nothing of it was credited yet";
  EXPECT_EQ(l.stakes, 2);
}
