#include <gtest/gtest.h>

#include "support/machine_support.h"

using rules::MachineId;
using testing_support::MachineGame;

namespace {
struct Played {
  std::array<double, 3> stops;
  double balance;
  double settledAfterMs;          // from the tap to the controls' unlock
  std::vector<double> reelStops;  // ms after the tap
  int countSteps;                 // winText changes during the count-up
};

Played play(bool quick, std::array<double, 3> stops) {
  MachineGame m(MachineId::gameEight);
  m.g.cmd(quick ? "quickspin on" : "quickspin off");
  m.g.entries();
  const double t0 = m.g.rt->nowMs();
  m.spinOnto(stops);
  Played p{};
  std::string lastText = m.text("winText");
  double t = 0;
  for (; m.screen->controlsLocked() && t < 20000; t += 1) {
    m.g.advance(1);
    const std::string now = m.text("winText");
    if (now != lastText) ++p.countSteps;
    lastText = now;
  }
  p.settledAfterMs = t;
  for (auto& e : m.g.entries("sound.play"))
    if (e.str("name") == "reelStopSnd" || e.str("name") == "bigWinStop")
      p.reelStops.push_back(e.num("atMs", 0) - t0);
  p.stops = {m.state().num("num1", -1), m.state().num("num2", -1), m.state().num("num3", -1)};
  p.balance = m.balance();
  return p;
}
}  // namespace

TEST(QuickSpin, SameOutcomeAndCreditsOnAShorterTimeline) {
  // A win of 24 (8 bets), a loss, and a fast spin (0 and 1 on reels 1 and 2 on gameEight).
  for (const std::array<double, 3>& stops :
       {std::array<double, 3>{5, 5, 5}, {1, 2, 3}, {0, 1, 2}}) {
    const Played normal = play(false, stops), quick = play(true, stops);
    EXPECT_EQ(quick.stops, normal.stops);
    EXPECT_EQ(quick.stops, stops);
    EXPECT_EQ(quick.balance, normal.balance);
    EXPECT_LT(quick.settledAfterMs, normal.settledAfterMs);
    ASSERT_EQ(quick.reelStops.size(), 3u);
    ASSERT_EQ(normal.reelStops.size(), 3u);
    // Reels 1 and 2 stop at a third of their times.
    for (size_t i = 0; i < 2; ++i)
      EXPECT_NEAR(quick.reelStops[i], normal.reelStops[i] / 3, platform::Runtime::frameMs);
    EXPECT_LE(quick.countSteps, normal.countSteps);
    // The fast spin's run-on: reel 3 stops 3800 ms after reel 2, 1300 ms in a quick spin.
    if (stops[0] == 0) {
      EXPECT_NEAR(normal.reelStops[2] - normal.reelStops[1], 3800, platform::Runtime::frameMs);
      EXPECT_NEAR(quick.reelStops[2] - quick.reelStops[1], 1300, platform::Runtime::frameMs);
    }
  }
}

TEST(QuickSpin, CountUpInFewerStepsOfTheSameTotal) {
  const Played normal = play(false, {5, 5, 5}), quick = play(true, {5, 5, 5});
  // 24 in steps of ceil(24 / 10) = 3: eight; in steps of ceil(24 / 4) = 6: four.
  EXPECT_EQ(normal.countSteps, 8);
  EXPECT_EQ(quick.countSteps, 4);
  EXPECT_EQ(quick.balance, 50000 - 3 + 24);
}

TEST(QuickSpin, TheSwitchIsKeptInTheProfileAndShownInTheSettings) {
  MachineGame m(MachineId::gameEight);
  EXPECT_FALSE(m.state()["quickSpin"].asBool(true)) << "off unless turned on";
  EXPECT_FALSE(m.g.profile().has("quickSpin"));
  const std::string badge = "gameEight.buttonCont.spinBtn.quickBadge";
  EXPECT_FALSE(m.g.get(badge)["visible"].asBool(true)) << "the machine shows quick spin off";
  m.g.main->openSettingPage(true);
  EXPECT_EQ(m.g.get("settings.quickSpinBtn")["frame"].asNumber(), 2);
  EXPECT_TRUE(m.g.tap("settings.quickSpinBtn"));
  EXPECT_EQ(m.g.get("settings.quickSpinBtn")["frame"].asNumber(), 1);
  EXPECT_TRUE(m.g.get(badge)["visible"].asBool()) << "and on, on the Spin button";
  EXPECT_TRUE(m.state()["quickSpin"].asBool());
  EXPECT_TRUE(m.g.profile()["quickSpin"].asBool());
  // Kept across a restart.
  m.g.start();
  EXPECT_TRUE(m.g.profile()["quickSpin"].asBool());
  EXPECT_FALSE(m.g.cmd("quickspin maybe")["ok"].asBool(true));
  EXPECT_TRUE(m.g.cmd("quickspin off")["ok"].asBool());
  EXPECT_FALSE(m.g.profile()["quickSpin"].asBool(true));
  // The lobby's settings have no play options.
  m.g.main->openSettingPage(false);
  EXPECT_FALSE(m.g.get("settings.quickSpinBtn")["visible"].asBool(true));
  EXPECT_FALSE(m.g.get("settings.autoplayBtn")["visible"].asBool(true));
}
