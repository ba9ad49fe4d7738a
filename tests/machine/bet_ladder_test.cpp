/*
 * Checks the bet ladder on two levels: first the pure stepping functions against tables of
 * balances and bets, then the same rules through button taps on running machines. The machine
 * tests queue reel stops or start a spin, then read the bet, rung and balance back from the
 * machine's state. They depend on order, since a spin's stops must be queued before the tap that
 * starts it.
 */
#include <gtest/gtest.h>

#include "machine/bet_ladder.h"
#include "support/machine_support.h"

using machine::betLadder;
using rules::MachineId;
using testing_support::MachineGame;

namespace {
// Finds the rung by exact comparison and gives -1 for a bet off the ladder. The result is used as
// an index unchecked, so each fromBet in the table below must be a rung.
int rungOf(double bet) {
  for (size_t i = 0; i < betLadder.size(); ++i)
    if (betLadder[i] == bet) return static_cast<int>(i);
  return -1;
}
}  // namespace

TEST(BetLadder, StepsOnTheLadder) {
  struct Case {
    const char* what;
    double balance, fromBet;
    double up, down, max;  // bet after bet-one, after bet-minus stepping down, after max bet
  };
  // Stepping up may reach a rung equal to the balance, while max bet and the wrap from the first
  // rung stay strictly below it. At a balance of 50000, a bet of 25000 steps up to 50000, but max
  // bet gives 25000.
  const Case cases[] = {
      {"next rung unaffordable wraps", 5, 3, 3, 3, 3},
      {"next rung equal to the balance is reachable", 10, 3, 10, 3, 3},
      {"the last rung wraps", 1e6, 50000, 3, 25000, 50000},
      {"exactly 50000", 50000, 25000, 50000, 10000, 25000},
      {"from the first rung down: highest below 300", 300, 3, 10, 250, 250},
      {"from the first rung down: strictly below 250", 250, 3, 10, 100, 100},
      {"nothing below the balance", 3, 3, 3, 3, 3},
      {"max bet keeps the bet when nothing is below", 2, 10, 3, 3, 10},
  };
  for (const auto& c : cases) {
    const int from = rungOf(c.fromBet);
    EXPECT_EQ(betLadder[machine::stepBetUp(from, c.balance)], c.up) << c.what;
    EXPECT_EQ(betLadder[machine::stepBetDown(from, c.balance)], c.down) << c.what;
    // The steppers take and return rung indexes; this one takes and returns the bet itself.
    EXPECT_EQ(machine::maxBetBelow(c.fromBet, c.balance), c.max) << c.what;
  }
}

TEST(BetLadder, SettledBetAtSpinStart) {
  struct Case {
    double balance, bet, settled;
  };
  // Here a bet equal to the balance stands, unlike max bet: 50 at a balance of 10 settles to 10.
  // With 2 left the lowest rung, 3, is still the answer.
  const Case cases[] = {
      {30000, 50000, 25000}, {10, 50, 10}, {2, 250, 3}, {100, 100, 100}, {60000, 50000, 50000}};
  for (const auto& c : cases)
    EXPECT_EQ(machine::settledBet(c.bet, c.balance), c.settled) << c.balance << " " << c.bet;
}

TEST(BetControls, BetButtonsByMachine) {
  // gameOne and gameSix step down with bet-minus; gameEight's bet-minus steps up like bet-one;
  // gameTwelve has no bet-minus at all.
  {
    // A balance of 300 makes the step down from 3 wrap to 250.
    MachineGame m(MachineId::gameOne, 300);
    EXPECT_TRUE(m.tap("buttonCont.betMinusBtn"));
    EXPECT_EQ(m.state().num("betMoney", 0), 250);
    EXPECT_EQ(m.text("betText"), "250");
    EXPECT_TRUE(m.tap("buttonCont.betMinusBtn"));
    EXPECT_EQ(m.state().num("betMoney", 0), 100);
    EXPECT_TRUE(m.tap("buttonCont.betOneBtn"));
    EXPECT_EQ(m.state().num("betMoney", 0), 250);
  }
  {
    MachineGame m(MachineId::gameEight, 50000);
    m.tap("buttonCont.betMinusBtn");
    m.tap("buttonCont.betMinusBtn");
    EXPECT_EQ(m.state().num("betMoney", 0), 50);
    EXPECT_EQ(m.state().num("betId", -1), 2);
  }
  {
    MachineGame m(MachineId::gameTwelve, 50000);
    EXPECT_EQ(m.el("buttonCont.betMinusBtn"), nullptr);
    m.tap("buttonCont.betOneBtn");
    EXPECT_EQ(m.text("betText"), "10");
  }
}

TEST(BetControls, MaxBetSpinsAndLeavesTheStepper) {
  MachineGame m(MachineId::gameEight, 30000);
  m.g.rt->random.queue(testing_support::spinOnto(MachineId::gameEight, {2, 4, 5}));
  ASSERT_TRUE(m.tap("buttonCont.betMaxBtn"));
  EXPECT_EQ(m.state().num("betMoney", 0), 25000);
  EXPECT_EQ(m.text("betText"), "25,000");
  EXPECT_EQ(m.balance(), 5000);
  EXPECT_TRUE(m.state()["controlsLocked"].asBool());
  m.runUntilUnlocked();
  // The stepper is still on rung 0, so this gives 10; stepping from 25,000 would give 50,000 or
  // wrap to 3.
  m.tap("buttonCont.betOneBtn");
  EXPECT_EQ(m.state().num("betMoney", 0), 10);
  EXPECT_EQ(m.state().num("betId", -1), 1);
}

TEST(BetControls, MaxBetWithThreeOrLessStillSpins) {
  // No rung lies below 3, so the bet stays and the spin takes the whole balance.
  MachineGame m(MachineId::gameEight, 3);
  m.g.rt->random.queue(testing_support::spinOnto(MachineId::gameEight, {2, 4, 1}));
  ASSERT_TRUE(m.tap("buttonCont.betMaxBtn"));
  EXPECT_EQ(m.state().num("betMoney", 0), 3);
  EXPECT_EQ(m.balance(), 0);
}

TEST(BetControls, LockedWhileSpinningExceptTheSideControls) {
  MachineGame m(MachineId::gameEight);
  m.spinOnto({2, 4, 1});
  for (const char* b : {"buttonCont.spinBtn", "buttonCont.betOneBtn", "buttonCont.betMinusBtn",
                        "buttonCont.betMaxBtn"}) {
    EXPECT_FALSE(m.tap(b)) << b;
    // A locked button stays on screen; it only refuses the tap.
    EXPECT_TRUE(m.g.get(m.name + "." + b)["visible"].asBool()) << b;
  }
  // Only the spin's own stake of 3 has gone, so no refused tap changed the bet or the balance.
  EXPECT_EQ(m.state().num("betMoney", 0), 3);
  EXPECT_EQ(m.balance(), 49997);
  EXPECT_TRUE(m.tap("buttonCont.settingBtn"));  // the pay chart
  EXPECT_TRUE(m.state()["payChartOpen"].asBool());
  EXPECT_TRUE(m.tap(std::string("gameEightPaychart.closeBtn")));
  EXPECT_FALSE(m.state()["payChartOpen"].asBool());
  EXPECT_TRUE(m.tap("soundOnOff"));
  EXPECT_EQ(m.g.shellState()["soundStatus"].asString(), "off");
  EXPECT_EQ(m.el("soundOnOff")->currentFrame(), 2);
  EXPECT_TRUE(m.tap("settingBtn"));
  EXPECT_TRUE(m.g.shellState()["settingPage"].asBool());
  m.g.main->removeSettingPage();
  m.runUntilUnlocked();
  EXPECT_TRUE(m.tap("buttonCont.betOneBtn"));
  EXPECT_EQ(m.state().num("betMoney", 0), 10);
}
