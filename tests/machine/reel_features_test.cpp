#include <gtest/gtest.h>

#include "services/pending_credits.h"
#include "support/machine_support.h"

using rules::MachineId;
using testing_support::MachineGame;

namespace {
// Runs until reel 3 has its value (1500 ms, or 4800 ms in a fast spin).
void untilReel3(MachineGame& m) {
  m.g.advance(1500);
  if (!m.state().has("num3")) m.g.advance(3300);
}
}  // namespace

TEST(Nudge, GameFourNudgesHalfStopsOntoTheTopSymbols) {
  struct Case {
    std::array<double, 3> stops, evaluated;
    double evaluateAfterMs;  // after reel 3 stops
  };
  const Case cases[] = {
      {{2.5, 0, 7.5}, {3, 0, 7}, 2200},
      {{8.5, 8.5, 8.5}, {0, 0, 0}, 3200},
      {{1.5, 4.5, 5.5}, {1.5, 4.5, 5.5}, 200},
      {{3.5, 6.5, 0.5}, {3, 7, 0}, 3200},
  };
  for (const auto& c : cases) {
    MachineGame m(MachineId::gameFour);
    SCOPED_TRACE(std::to_string(c.stops[0]) + " " + std::to_string(c.stops[1]) + " " +
                 std::to_string(c.stops[2]));
    m.spinOnto(c.stops);
    untilReel3(m);
    for (int n = 1; n <= 3; ++n)
      EXPECT_EQ(m.state().num("num" + std::to_string(n), -1), c.evaluated[n - 1]);
    const auto pay =
        rules::evaluate(MachineId::gameFour, c.evaluated[0], c.evaluated[1], c.evaluated[2]);
    // checkPayout has not run a moment before its time, and has right at it.
    m.g.advance(c.evaluateAfterMs - 1);
    EXPECT_TRUE(m.screen->controlsLocked());
    EXPECT_FALSE(m.el("DONbtn")->visible);
    m.g.advance(1);
    EXPECT_EQ(m.state().num("winMoney", -1), pay.multiple * 3.0);
    m.runUntilUnlocked();
    EXPECT_EQ(m.balance(), 50000 - 3 + pay.multiple * 3.0);
  }
}

TEST(Nudge, ReelsMoveOneAfterAnotherAndTheArrowsSweep) {
  MachineGame m(MachineId::gameFour);
  m.spinOnto({2.5, 0, 7.5});
  m.g.advance(1500);
  auto* r1 = m.el("reel1");
  auto* r3 = m.el("reel3");
  const double r3Start = m.screen->stopPosition(7.5);
  m.g.advance(500);
  EXPECT_EQ(r1->y, m.screen->stopPosition(2.5) - 100) << "reel 1 lifted at once onto 3";
  EXPECT_EQ(r3->y, r3Start) << "reel 3 waits its turn";
  m.g.advance(1000);
  EXPECT_EQ(r3->y, r3Start + 100) << "reel 3 lowered onto 7, starting 1 s later";
  EXPECT_EQ(m.el("reel2")->y, m.screen->stopPosition(0));
  m.g.advance(100);  // four sweeps of 0.4 s from the stop of reel 3
  auto* a1 = m.el("arrowReel1");
  auto* a3 = m.el("arrowReel3");
  EXPECT_EQ(a1->rotation, 180);
  EXPECT_EQ(a1->y, 638);
  EXPECT_EQ(a3->rotation, 0);
  EXPECT_EQ(a3->y, 1318);
  // The win animations show the nudged symbols.
  m.g.advance(200);
  if (m.state().num("winMoney", 0) > 0) {
    EXPECT_EQ(m.el("animation1")->currentFrame(), 4);
    EXPECT_EQ(m.el("animation3")->currentFrame(), 8);
  }
}

namespace {
// Stops on gameTwelve that pay `multiple` without a fast spin or the wheel stop.
std::array<double, 3> gameTwelveStopsPaying(int multiple) {
  for (double a = 0; a <= 7; a += 0.5)
    for (double b = 0; b <= 7; b += 0.5)
      for (double c = 0; c <= 6; c += 0.5) {
        if ((a == 0 || a == 1 || a == 6) && (b == 0 || b == 1 || b == 6)) continue;
        if (rules::evaluate(MachineId::gameTwelve, a, b, c).multiple == multiple) return {a, b, c};
      }
  ADD_FAILURE() << "nothing pays " << multiple;
  return {};
}
}  // namespace

TEST(CrazyRespin, SmallWinRespinsOntoTheSameStopsForFree) {
  MachineGame m(MachineId::gameTwelve);
  for (int i = 0; i < 3; ++i) m.tap("buttonCont.betOneBtn");
  ASSERT_EQ(m.screen->betMoney, 100);
  const auto stops = gameTwelveStopsPaying(4);
  m.g.entries();
  const double t0 = m.g.rt->nowMs();
  m.spinOnto(stops);
  m.g.advance(1700 + 500);  // evaluated, counted up in ten steps
  EXPECT_EQ(m.balance(), 50000 - 100 + 400);
  EXPECT_TRUE(m.state()["crazyStatus"].asBool());
  EXPECT_TRUE(m.screen->controlsLocked());
  EXPECT_FALSE(m.el("DONbtn")->visible);
  const double y1 = m.el("reel1")->y, y2 = m.el("reel2")->y;
  m.g.advance(1300 + 200);
  EXPECT_EQ(m.el("reel1")->y, y1 - 70) << "the shake";
  EXPECT_EQ(m.el("reel2")->y, y2 + 70);
  m.g.advance(800);  // 4500: the shake is over, the respin starts
  EXPECT_EQ(m.balance(), 50000 - 100 + 400) << "the respin costs nothing";
  EXPECT_EQ(m.state().num("winMoney", -1), 0);
  m.g.advance(1500);  // 6000: reel 3 stops
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(m.state().num("num" + std::to_string(n), -1), stops[n - 1]);
  m.runUntilUnlocked();
  EXPECT_EQ(m.balance(), 50000 - 100 + 800) << "the same combination pays again";
  EXPECT_FALSE(m.state()["crazyStatus"].asBool());
  EXPECT_FALSE(m.screen->controlsLocked()) << "no second respin";
  std::vector<double> crazyPlays, crazyStops, spinPlays;
  for (auto& e : m.g.entries()) {
    const double at = e.num("atMs", 0) - t0;
    if (e.str("name") == "crazySpinSnd")
      (e.str("type") == "sound.play" ? crazyPlays : crazyStops).push_back(at);
    if (e.str("name") == "spinSnd" && e.str("type") == "sound.play") spinPlays.push_back(at);
  }
  EXPECT_EQ(crazyPlays, (std::vector<double>{4500}));
  EXPECT_EQ(crazyStops, (std::vector<double>{6000}));
  EXPECT_EQ(spinPlays, (std::vector<double>{0}));
}

TEST(CrazyRespin, TriggerBounds) {
  struct Case {
    const char* what;
    double amount;
    bool pickOpen;
    bool respins;
  };
  const Case cases[] = {
      // clang-format off
      {"4 x bet", 400, false, true},   {"above 4 x bet", 401, false, false}, {"nothing", 0, false, false},
      {"one credit", 1, false, true},  {"pick page open", 400, true, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    MachineGame m(MachineId::gameTwelve);
    for (int i = 0; i < 3; ++i) m.tap("buttonCont.betOneBtn");
    m.spinOnto(gameTwelveStopsPaying(0));
    m.runUntilUnlocked();
    ASSERT_FALSE(m.state()["crazyStatus"].asBool());
    if (c.pickOpen) m.screen->bonusState().miniGamePage = platform::DisplayObject::create();
    m.screen->countWin(c.amount);
    m.g.advance(600);
    EXPECT_EQ(m.state()["crazyStatus"].asBool(), c.respins) << c.what;
    // A count-up not begun by a spin leaves the controls unlocked; the respin locks them, so
    // that no paid spin can start into it.
    EXPECT_EQ(m.screen->controlsLocked(), c.respins) << c.what;
    if (c.respins) {
      m.g.advance(100);  // the count-up has credited its amount
      const double balance = m.balance();
      EXPECT_FALSE(m.tap("buttonCont.spinBtn"));
      m.runUntilUnlocked();
      EXPECT_EQ(m.balance(), balance)
          << "the respin of a losing combination pays nothing, and no spin was paid";
      EXPECT_EQ(m.screen->betMoney, 100);
    }
  }
  // Only gameTwelve has it.
  MachineGame eight(MachineId::gameEight);
  eight.spinOnto({2, 4, 1});
  eight.runUntilUnlocked();
  eight.screen->countWin(6);
  eight.g.advance(100);
  EXPECT_FALSE(eight.screen->controlsLocked());
}

TEST(CrazyRespin, AfterAWheelReel3StopsOnMinusOne) {
  MachineGame m(MachineId::gameTwelve);
  m.spinOnto({2, 4, 7});  // the wheel stop: num3 becomes -1
  m.g.advance(1800);
  m.playOutWheel();
  ASSERT_EQ(m.state().num("num3", 0), -1);
  m.screen->countWin(6);  // a small count-up, as a level-up reward would be
  m.g.advance(400);
  ASSERT_TRUE(m.state()["crazyStatus"].asBool());
  m.runUntilUnlocked();
  EXPECT_EQ(m.state().num("num3", 0), -1);
  EXPECT_EQ(m.el("reel3")->y, m.screen->machineRules.reels.stopBase + 200);
  EXPECT_FALSE(m.state()["crazyStatus"].asBool());
}

// A count-up that ends while a respin waits (here the reward of a level-up the spin's own
// count-up reached) leaves the respin as it was: the controls stay locked, the respin takes no
// bet, and its credit owed is the one it pays. The spin after it is the player's next press, or
// autoplay's next spin.
TEST(CrazyRespin, ALevelUpRewardCountedDuringTheWaitLeavesTheRespinFree) {
  for (const bool autoplay : {false, true}) {
    SCOPED_TRACE(autoplay ? "under autoplay" : "pressed by hand");
    MachineGame m(MachineId::gameTwelve);
    for (int i = 0; i < 3; ++i) m.tap("buttonCont.betOneBtn");
    ASSERT_EQ(m.screen->betMoney, 100);
    m.g.main->ddSo.setDiamond(m.screen->bonusState().diamondRequired -
                              1);  // the next count-up levels up
    if (autoplay) {
      m.g.rt->random.queue(
          testing_support::spinOnto(MachineId::gameTwelve, gameTwelveStopsPaying(4)));
      m.g.rt->random.queue(
          testing_support::spinOnto(MachineId::gameTwelve, gameTwelveStopsPaying(0)));
      ASSERT_TRUE(m.g.cmd("autoplay 2")["ok"].asBool());
    } else {
      m.spinOnto(gameTwelveStopsPaying(4));
    }
    m.g.advance(1700 + 500);  // evaluated, counted up: the respin waits and the level-up page is up
    ASSERT_TRUE(m.state()["crazyStatus"].asBool());
    ASSERT_TRUE(m.g.get("gameTwelve.levelUpMsg")["exists"].asBool());
    ASSERT_EQ(m.balance(), 50000 - 100 + 400);
    ASSERT_TRUE(m.tap("levelUpMsg.okBtn"));
    m.g.advance(700);  // the reward of level 2 has counted up; the respin still waits
    EXPECT_EQ(m.balance(), 50000 - 100 + 400 + 200);
    EXPECT_TRUE(m.state()["crazyStatus"].asBool()) << "the respin still waits";
    EXPECT_TRUE(m.screen->controlsLocked());
    if (!autoplay) { EXPECT_FALSE(m.tap("buttonCont.spinBtn")) << "no paid spin under the respin"; }
    m.g.advance(1000);
    EXPECT_EQ(m.balance(), 50000 - 100 + 400 + 200) << "the respin took no bet";
    m.runUntilUnlocked();
    EXPECT_EQ(m.balance(), 50000 - 100 + 400 + 200 + 400) << "the respin paid again";
    EXPECT_FALSE(m.state()["crazyStatus"].asBool());
    EXPECT_FALSE(m.g.profile().has(services::PendingCredits::key)) << "nothing left owed";
    for (double t = 0; t < 20000 && (m.screen->autoplay.running() || m.screen->controlsLocked());
         t += 10)
      m.g.advance(10);
    m.g.advance(5000);
    EXPECT_EQ(m.balance(), 50000 - 100 + 400 + 200 + 400)
        << "no other bet: the LEVEL UP message stopped autoplay";
    EXPECT_FALSE(m.screen->autoplay.running());
  }
}
