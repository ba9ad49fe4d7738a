/*
 * Checks the hourly bonus in two ways: its text and step helpers are called directly, and the rest
 * plays out in a headless game moved on by advance(). The profile's lastPlayed runs through the
 * tests: collecting sets it to the next due time, the countdown is the distance to it, and the
 * bonus is ready again once it is reached. The start at 10:15:42 and the 4000 ms before the lobby
 * shows fix the clock texts, so changing either shifts them.
 */
#include <gtest/gtest.h>

#include "platform/wallclock.h"
#include "shell/hourly_bonus.h"
#include "support/game_harness.h"

using shell::HourlyBonus;
using testing_support::GameHarness;

// Fractions of a second are dropped, not rounded: 3547.9 s reads as 59 minutes and 7 seconds.
TEST(HourlyBonus, TimeLeftTextAndCountSteps) {
  EXPECT_EQ(HourlyBonus::formatTimeLeft(59 * 60 + 7.9), "59 : 07");
  EXPECT_EQ(HourlyBonus::formatTimeLeft(45.2), "00 : 45");
  EXPECT_EQ(HourlyBonus::formatTimeLeft(125 * 60), "125 : 00");  // not capped at 59
  // The step depends on what is left, and a bound belongs to the larger step: 99 left gives 50,
  // 100 left gives 100.
  struct Case {
    double left, step;
    // clang-format off
  } cases[] = {{50, 50},         {99, 50},          {100, 100},         {500, 250},         {999, 250},
               {1000, 500},      {2500, 1000},      {5000, 2500},       {10000, 5000},      {50000, 10000},
               {100000, 50000},  {1000000, 100000}, {10000000, 5000000}, {100000000, 10000000}};
  // clang-format on
  for (auto& c : cases) EXPECT_EQ(HourlyBonus::countStep(c.left), c.step) << c.left;
}

TEST(HourlyBonus, FirstLaunchCollectsAndCountsUpInFourSteps) {
  GameHarness g;  // starts at 10:15:42
  g.start();
  g.advance(4000);  // the lobby shows at 10:15:46
  EXPECT_TRUE(g.get("lobby.hourlyBonusMc")["visible"].asBool());
  EXPECT_EQ(g.get("lobby.hourlyBonusMc")["frame"].asNumber(), 2);
  g.entries();
  ASSERT_TRUE(g.tap("lobby.hourlyBonusMc.collectBtn"));
  // Despite its name the field holds when the bonus is next due, with the seconds dropped:
  // collected at 10:15:46, due at 11:15:00. The notification below still counts a full hour, so it
  // comes 46 s later.
  EXPECT_EQ(g.profile()["lastPlayed"].asString(), "2026-12-23T11:15:00");
  auto scheduled = g.entries("notification.schedule");
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0]["id"].asNumber(), 1234);
  EXPECT_EQ(scheduled[0].str("title"), "Quellomar Casino");
  EXPECT_EQ(scheduled[0].str("body"), "Hourly Bonus ready! Collect Now");
  EXPECT_EQ(scheduled[0]["repeatIntervalMs"].asNumber(), 86400000);
  EXPECT_NEAR(scheduled[0]["firstDueWallMs"].asNumber() - g.rt->wallClockMs(), 3600000, 1);
  EXPECT_EQ(scheduled[0].str("actionLabel"), "Play Now");
  EXPECT_EQ(scheduled[0]["payload"].dump(), R"({"coins":"2"})");
  EXPECT_FALSE(g.get("lobby.hourlyBonusMc")["visible"].asBool());  // until the next tick

  g.advance(1000);
  EXPECT_EQ(g.get("lobby.hourlyBonusMc")["frame"].asNumber(), 1);
  EXPECT_EQ(g.get("lobby.hourlyBonusMc.bonusTimeLeft")["text"].asString(), "59 : 13");
  EXPECT_TRUE(g.get("coinNew0")["exists"].asBool());

  // The coins land by 2050 ms after the tap; then one step per frame: 250, 100, 100, 50.
  std::vector<double> balances;
  double last = 50000;
  for (int frame = 0; frame < 120; ++frame) {
    g.advance(1000.0 / 60);
    double b = g.profile()["balance"].asNumber();
    if (b != last) balances.push_back(b);
    last = b;
  }
  // 500 left steps 250, 250 left steps 100, 150 left steps 100, and the last 50 goes whole.
  EXPECT_EQ(balances, (std::vector<double>{50250, 50350, 50450, 50500}));
  EXPECT_EQ(g.get("lobby.totalCredits")["text"].asString(), "50,500");
  EXPECT_FALSE(g.get("coinNew9")["exists"].asBool());
  auto log = g.entries();
  int countPlays = 0, endPlays = 0, countStops = 0;
  for (auto& e : log) {
    if (e.str("type") == "sound.play" && e.str("name") == "winCountSnd") ++countPlays;
    if (e.str("type") == "sound.play" && e.str("name") == "winEndSnd") ++endPlays;
    if (e.str("type") == "sound.stop" && e.str("name") == "winCountSnd") ++countStops;
  }
  EXPECT_GE(countPlays, 1);
  EXPECT_EQ(countStops, 1);
  EXPECT_EQ(endPlays, 1);
}

TEST(HourlyBonus, CountdownAcrossRestartsAndReadyOnceDue) {
  GameHarness g;
  g.preset(R"({"lastPlayed": {"date": "2026-12-23T10:16:30"}, "notificationStatus": false})");
  g.start();  // 10:15:42
  g.advance(4000);
  g.advance(1000);  // 10:15:47: 43 s left
  EXPECT_EQ(g.get("lobby.hourlyBonusMc.bonusTimeLeft")["text"].asString(), "00 : 43");
  g.advance(43000);
  EXPECT_EQ(g.get("lobby.hourlyBonusMc")["frame"].asNumber(), 2);
  g.entries();
  ASSERT_TRUE(g.tap("lobby.hourlyBonusMc.collectBtn"));
  EXPECT_TRUE(g.entries("notification.schedule").empty());  // notifications are off
}

// The icon is tapped 500 ms after the collect, with the count still to come. The lobby goes away,
// yet the 500 credits must arrive in full.
TEST(HourlyBonus, ACountUpUnderWayFinishesInAMachine) {
  GameHarness g;
  g.start();
  g.advance(4000);
  g.tap("lobby.hourlyBonusMc.collectBtn");
  g.advance(500);
  g.tap("lobby.iconHolder.game9");
  g.advance(3000);
  EXPECT_EQ(g.profile()["balance"].asNumber(), 50500);
}
