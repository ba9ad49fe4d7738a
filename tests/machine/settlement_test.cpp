/*
 * Checks how a win is settled: the payout found once the reels have stopped, the count-up of the
 * credits, the multipliers, the animations and what follows, such as the wheel or a gift. A test
 * opens a machine, plays chosen stops through spinOnto or calls countWin directly, then advances a
 * simulated clock and compares state, texts, balance and log. A normal spin stops reel 3 at 1500
 * ms and evaluates 200 ms later; the count-up then moves in 50 ms steps. The balance changes only
 * when the count-up ends, so the exact millisecond of a check matters.
 */
#include <gtest/gtest.h>

#include "platform/format.h"
#include "support/machine_support.h"

using rules::MachineId;
using testing_support::MachineGame;

TEST(Settlement, TopPrizeOfGameEightIsBigAndCountedIn50msSteps) {
  MachineGame m(MachineId::gameEight);
  m.tap("buttonCont.betOneBtn");
  m.tap("buttonCont.betOneBtn");  // bet 50
  // Reading the log here and dropping the result leaves just the spin's own sounds for the counts
  // further down.
  m.g.entries();
  m.spinOnto({0, 0, 1});
  m.g.advance(4800 + 200);  // two 0s: the fast spin; checkPayout 200 ms after reel 3
  auto s = m.state();
  EXPECT_EQ(s.num("winMoney", 0), 225 * 50);
  EXPECT_EQ(s["animType"].asString(), "big");
  EXPECT_TRUE(m.el("DONbtn")->visible);
  EXPECT_TRUE(m.el("winBoxAnim")->visible);
  EXPECT_EQ(m.el("winBoxAnim")->currentFrame(), 2);
  // 225 bets is celebrated: its banner is the one shown, not the machine's own big one.
  EXPECT_EQ(s["celebration"].asString(), "epic");
  EXPECT_FALSE(m.el("bigWinLight")->visible);
  EXPECT_FALSE(m.el("smallWinLight")->visible);
  // Frames one above the stops: 0 -> 1, 1 -> 2.
  EXPECT_EQ(m.el("animation1")->currentFrame(), 1);
  EXPECT_EQ(m.el("animation3")->currentFrame(), 2);
  // The bet is already paid, but the win of 11250 is known without being credited yet.
  const double before = m.balance();
  EXPECT_EQ(before, 50000 - 50);
  // 11250 is counted in ten steps of 1125. The credit text runs ahead of the balance during them:
  // after step 1 it shows 51,075 while 49950 was the balance read before the loop.
  for (int step = 1; step <= 10; ++step) {
    m.g.advance(50);
    EXPECT_EQ(m.text("winText"), platform::formatGrouped(1125.0 * step)) << step;
    EXPECT_EQ(m.text("creditText"), platform::formatGrouped(before + 1125.0 * step));
  }
  EXPECT_EQ(m.balance(), before + 11250) << "credited and saved once, at the end";
  EXPECT_FALSE(m.screen->controlsLocked());
  auto log = m.g.entries();
  int counts = 0, ends = 0;
  bool countStopped = false;
  for (auto& e : log) {
    if (e.str("type") == "sound.play" && e.str("name") == "winCountSnd") ++counts;
    if (e.str("type") == "sound.play" && e.str("name") == "winEndSnd") ++ends;
    if (e.str("type") == "sound.stop" && e.str("name") == "winCountSnd") countStopped = true;
  }
  // The counting sound may play more than once during the count-up, so only a minimum is asked
  // for; the end sound must play exactly once.
  EXPECT_GE(counts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(countStopped);
  m.g.advance(5000);
  EXPECT_FALSE(m.el("bigWinLight")->visible);
  EXPECT_EQ(m.el("animation1")->alpha, 0) << "the full blink ends transparent";
}

// A tenth of 15 is 1.5, yet the steps are whole: seven steps of 2 reach 14, and the eighth is held
// at 15 instead of 16.
TEST(Settlement, CountUpSequenceAndItsEnd) {
  MachineGame m(MachineId::gameEight);
  m.screen->countWin(15);
  std::vector<std::string> shown;
  for (int i = 0; i < 8; ++i) {
    m.g.advance(50);
    shown.push_back(m.text("winText"));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"2", "4", "6", "8", "10", "12", "14", "15"}));
  EXPECT_EQ(m.balance(), 50015);
  EXPECT_EQ(m.state().num("winMoneyAnim", 0), 15);
  EXPECT_EQ(m.state().num("totalSpin", 0), 1);
  // A count-up not begun by a spin goes on from what the last one left: 30 from 15 in steps of 3.
  m.screen->countWin(30);
  m.g.advance(50);
  EXPECT_EQ(m.text("winText"), "18");
  // 200 ms into the second count-up the text stands at 27 and nothing has been credited. The fifth
  // step reaches 30 and credits the full 30, not the 15 by which the text rose.
  m.g.advance(150);
  EXPECT_EQ(m.balance(), 50015);
  m.g.advance(50);
  EXPECT_EQ(m.text("winText"), "30");
  EXPECT_EQ(m.balance(), 50045);
}

// A win of 0 still goes through one 50 ms step, and it is the end of that step, at 1750 ms, that
// unlocks the controls. Skipping the count-up for a loss would leave the machine locked.
TEST(Settlement, NoWinStillEndsACountUp) {
  MachineGame m(MachineId::gameEight);
  m.g.entries();
  m.spinOnto({1, 2, 3});
  m.g.advance(1700);
  EXPECT_FALSE(m.el("DONbtn")->visible);
  EXPECT_TRUE(m.screen->controlsLocked());
  m.g.advance(50);
  EXPECT_FALSE(m.screen->controlsLocked());
  EXPECT_EQ(m.g.shellState().num("totalSpins", 0), 1);
  EXPECT_EQ(m.state().num("totalSpin", 0), 1);
  for (auto& e : m.g.entries("sound.play")) {
    EXPECT_NE(e.str("name"), "winCountSnd");
    EXPECT_NE(e.str("name"), "winEndSnd");
  }
}

// Doubling and the pending multiplier multiply each other: 24 x 2 x 6 = 288. The last row loses,
// to show that the multiplier is spent all the same. The animation stays "small" even for 288,
// which is 96 times the bet.
TEST(Settlement, DoublingAndThePendingMultiplier) {
  struct Case {
    bool doubled;
    double multiplier;
    std::array<double, 3> stops;
    double paid;  // at bet 3
  };
  // 5-5-5 pays 8 x 3 = 24.
  const Case cases[] = {{true, 0, {5, 5, 5}, 48},
                        {false, 6, {5, 5, 5}, 144},
                        {true, 6, {5, 5, 5}, 288},
                        {true, 6, {1, 2, 3}, 0}};
  for (const auto& c : cases) {
    MachineGame m(MachineId::gameEight);
    m.g.main->doubleTimerActive = c.doubled;
    // A multiplier of 0 in the table means that none is pending, so the flag is left as the game
    // set it.
    if (c.multiplier > 0) {
      m.screen->bonusState().singleMultiplier = true;
      m.screen->bonusState().singleMultiplierVal = c.multiplier;
    }
    m.spinOnto(c.stops);
    m.runUntilUnlocked();
    EXPECT_EQ(m.balance(), 50000 - 3 + c.paid) << c.doubled << " " << c.multiplier;
    EXPECT_FALSE(m.screen->bonusState().singleMultiplier) << "used up by the spin, won or not";
    EXPECT_EQ(m.state()["animType"].asString(), "small");
  }
}

TEST(Settlement, CherryRuleChoosesTheAnimations) {
  struct Case {
    std::array<double, 3> stops;
    std::array<bool, 3> shown;
  };
  // gameOne's cherry is 3; its rows look at the cherries alone.
  const Case cases[] = {{{5, 3, 4}, {false, true, false}},
                        {{0, 2, 3}, {true, false, true}},
                        {{2, 2, 2}, {true, true, true}}};
  for (const auto& c : cases) {
    MachineGame m(MachineId::gameOne);
    m.spinOnto(c.stops);
    m.g.advance(1500);
    // Reel 3 has no value yet at 1500 ms in a fast spin; another 3300 ms brings the clock to its
    // stop at 4800.
    if (!m.state().has("num3")) m.g.advance(3300);
    m.g.advance(200);
    // Without a win the visibility of the animations would say nothing about the rule, so a row
    // that stops paying ends the test here.
    ASSERT_GT(m.state().num("winMoney", 0), 0) << c.stops[0] << c.stops[1] << c.stops[2];
    for (int n = 1; n <= 3; ++n)
      EXPECT_EQ(m.el("animation" + std::to_string(n))->visible, c.shown[n - 1])
          << c.stops[0] << c.stops[1] << c.stops[2] << " animation" << n;
  }
  // gameEight shows all three whatever pays.
  MachineGame m(MachineId::gameEight);
  m.spinOnto({2, 3, 3});
  m.g.advance(1700);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(m.el("animation" + std::to_string(n))->visible);
  EXPECT_TRUE(m.el("smallWinLight")->visible);
}

TEST(Settlement, HalfStopShowsNoSymbolOnItsReel) {
  // gameOne pays a single cherry beside a half value; that reel keeps its "empty" frame.
  MachineGame m(MachineId::gameOne);
  m.spinOnto({2.5, 3, 4.5});
  m.g.advance(1700);
  ASSERT_GT(m.state().num("winMoney", 0), 0);
  // Symbol frames are one above the stop, so the cherry at 3 shows frame 4. A half stop such as
  // 2.5 lies between two symbols and has no such frame.
  EXPECT_EQ(m.el("animation2")->currentFrame(), 4);
  EXPECT_EQ(m.el("animation1")->currentLabel(), "empty");
  EXPECT_EQ(m.el("animation3")->currentLabel(), "empty");
}

// Stop 7 on reel 3 is the wheel stop, and its value is replaced by -1. By 1800 ms the empty
// count-up is over, which would normally unlock the controls; here the lock has to outlast it.
TEST(Settlement, WheelStopEndsTheCountUpAndStartsTheWheel) {
  MachineGame m(MachineId::gameEight);
  m.spinOnto({2, 2, 7});
  m.g.advance(1800);
  EXPECT_EQ(m.state().num("num3", 0), -1);
  EXPECT_TRUE(m.screen->wheelUp());
  EXPECT_TRUE(m.screen->controlsLocked()) << "the wheel holds the controls";
  EXPECT_EQ(m.balance(), 49997);
}

TEST(Settlement, LeavingMidSpinStillCreditsTheWinOnce) {
  MachineGame m(MachineId::gameEight);
  // The weak pointer watches the screen without owning it. Once the test gives up its own
  // reference below, expired() tells whether the game still holds the screen.
  std::weak_ptr<machine::MachineScreen> weak = m.screen;
  m.spinOnto({5, 5, 5});  // 24
  // At 700 ms only reel 1 has stopped, so the payout is still to come when the player leaves for
  // the lobby.
  m.g.advance(700);
  m.screen.reset();
  ASSERT_TRUE(m.g.tap("gameEight.lobbyBtn"));
  EXPECT_FALSE(m.g.get("gameEight")["exists"].asBool());
  EXPECT_FALSE(weak.expired()) << "the spin keeps its screen";
  EXPECT_EQ(m.balance(), 49997);
  m.g.advance(5000);
  EXPECT_EQ(m.balance(), 49997 + 24);
  EXPECT_TRUE(weak.expired()) << "and lets it go once settled";
  EXPECT_EQ(m.g.shellState().num("totalSpins", 0), 1);
  // Another minute gives any leftover timer the chance to credit the 24 a second time.
  m.g.advance(60000);
  EXPECT_EQ(m.balance(), 49997 + 24);
  EXPECT_TRUE(m.g.get("lobby")["exists"].asBool());
}

// The two starts sit on either side of the limit: 6 - 3 leaves 3 and brings the offer, 7 - 3
// leaves 4 and does not.
TEST(Settlement, GiftOfferedWhenTheBalanceEndsAtThreeOrLess) {
  for (double start : {6.0, 7.0}) {
    MachineGame m(MachineId::gameEight, start);
    m.g.entries();
    m.spinOnto({1, 2, 3});  // nothing won: 3 or 4 left
    m.runUntilUnlocked();
    const bool offered = !m.g.entries("dialog.show").empty();
    EXPECT_EQ(offered, start - 3 <= 3) << start;
    if (!offered) continue;
    m.g.cmd("dialog Thank You");
    // The 10000 goes through the same count-up as a win, and 600 ms covers its ten 50 ms steps.
    m.g.advance(600);
    EXPECT_EQ(m.balance(), start - 3 + 10000) << "counted up on the machine";
    EXPECT_TRUE(m.g.entries("dialog.show").empty()) << "no second offer";
  }
}
