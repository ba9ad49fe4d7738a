/*
 * Checks what a launch writes to the profile and how splash, lobby and machine fit the screen. A
 * start creates or repairs the stored values, shows the splash for four seconds and then builds
 * the lobby, which adds the level number. The layout tests vary the device size and read
 * positions, scales and bounds from the display tree.
 */
#include <gtest/gtest.h>

#include "support/game_harness.h"

using testing_support::GameHarness;
using testing_support::GameOptions;

TEST(StartUp, FirstAndSecondLaunchProfile) {
  GameHarness g;
  g.start();
  auto p = g.profile();
  // Only these values are written at the start. The absent keys below matter, as code that reads
  // them treats a missing value as its own case.
  EXPECT_EQ(p["balance"].asNumber(), 50000);
  EXPECT_EQ(p["diamond"].asNumber(), 0);
  EXPECT_EQ(p["totalOpen"].asNumber(), 0);
  EXPECT_FALSE(p.has("levelNumber"));  // set when the lobby first draws its level bar
  EXPECT_FALSE(p.has("lastPlayed"));
  EXPECT_FALSE(p.has("notificationStatus"));
  EXPECT_FALSE(p.has("ratedStatus"));
  // Ten milliseconds before the end of the splash, then ten after it.
  g.advance(3990);
  EXPECT_TRUE(g.get("splashScreen")["exists"].asBool());
  EXPECT_FALSE(g.get("lobby")["exists"].asBool());
  g.advance(20);
  EXPECT_FALSE(g.get("splashScreen")["exists"].asBool());
  EXPECT_EQ(g.get("lobby.totalCredits")["text"].asString(), "50,000");
  EXPECT_EQ(g.profile()["levelNumber"].asNumber(), 1);
  EXPECT_EQ(g.shellState()["whatsOpen"].asString(), "lobby");

  g.start();  // second launch on the same device
  // The count starts at 0, so it tells how many launches came before this one.
  EXPECT_EQ(g.profile()["totalOpen"].asNumber(), 1);
  // The starting credits are granted once and not again on a relaunch.
  EXPECT_EQ(g.profile()["balance"].asNumber(), 50000);
}

TEST(StartUp, BadStoredValuesAreRepaired) {
  // A balance is kept if it is a number above zero, even 0.5; diamonds of 0.5 fall to 0 while 1
  // stays. Strings and booleans are replaced by the defaults.
  struct Case {
    const char* preset;
    double balance, diamond;
  } cases[] = {
      {R"({})", 50000, 0},
      {R"({"balance": 0, "diamond": 0})", 50000, 0},
      {R"({"balance": -20, "diamond": -3})", 50000, 0},
      {R"({"balance": 0.5, "diamond": 0.5})", 0.5, 0},
      {R"({"balance": 1, "diamond": 1})", 1, 1},
      {R"({"balance": "abc", "diamond": "many"})", 50000, 0},
      {R"({"balance": true, "diamond": 999})", 50000, 999},
  };
  for (auto& c : cases) {
    GameHarness g;
    g.preset(c.preset);
    g.start();
    auto p = g.profile();
    // The fallback of -1 matches no expected value, so a field that is missing or not a number
    // fails.
    EXPECT_EQ(p["balance"].asNumber(-1), c.balance) << c.preset;
    EXPECT_EQ(p["diamond"].asNumber(-1), c.diamond) << c.preset;
  }
}

TEST(StartUp, SplashSitsLowerOnTallScreensAndTheBarFills) {
  // The limit is a height of twice the width: 2160 at 1080 wide is tall, 2159 is not.
  struct Case {
    int w, h;
    bool tall;
  } cases[] = {{1080, 1920, false}, {1080, 2160, true}, {1080, 2220, true}, {1080, 2159, false}};
  for (auto& c : cases) {
    GameOptions o;
    o.deviceWidth = c.w;
    o.deviceHeight = c.h;
    GameHarness g(o);
    g.start();
    auto splash = g.get("splashScreen");
    EXPECT_EQ(splash["x"].asNumber(), 480);
    if (c.tall) EXPECT_EQ(splash["y"].asNumber(), 80) << c.h;
    else EXPECT_NE(splash["y"].asNumber(), 80) << c.h;
    EXPECT_NEAR(g.get("splashScreen.loadingBar")["width"].asNumber(), 0, 1e-9);
    g.advance(3950);
    // The bar is within half a unit of its full 325 shortly before the splash ends.
    EXPECT_NEAR(g.get("splashScreen.loadingBar")["width"].asNumber(), 325, 0.5);
  }
}

TEST(StartUp, LobbyLayoutByScreenShape) {
  GameOptions exact;
  // This size has a layout of its own, with fixed positions and no stretching, although it is
  // taller than two to one.
  exact.deviceWidth = 1080;
  exact.deviceHeight = 2220;
  GameHarness g(exact);
  g.start();
  g.advance(4000);
  EXPECT_EQ(g.get("lobby.iconHolder")["y"].asNumber(), 219);
  EXPECT_EQ(g.get("lobby.hourlyBonusMc")["x"].asNumber(), -5.5);
  EXPECT_EQ(g.get("lobby.hourlyBg")["y"].asNumber(), 1972.8);
  EXPECT_EQ(g.get("lobby")["scaleY"].asNumber(), 1);

  // Another screen of two to one is stretched instead, by 1.15 in height only.
  GameOptions tall;
  tall.deviceWidth = 1000;
  tall.deviceHeight = 2000;
  GameHarness t(tall);
  t.start();
  t.advance(4000);
  EXPECT_NEAR(t.get("lobby")["scaleY"].asNumber(), 1.15, 1e-12);

  // The harness's default device is the ordinary case, without stretching.
  GameHarness n;
  n.start();
  n.advance(4000);
  EXPECT_EQ(n.get("lobby")["scaleY"].asNumber(), 1);
}

TEST(Startup, TheSplashTheLobbyAndAMachineFillTallScreensWithoutBands) {
  struct Case {
    int w, h;
  } cases[] = {{1080, 1920}, {1080, 2400}, {1080, 2520}, {1170, 2532}, {1080, 2340}};
  for (const auto& c : cases) {
    testing_support::GameOptions o;
    o.deviceWidth = c.w;
    o.deviceHeight = c.h;
    GameHarness g(o);
    g.start();
    auto& rt = *g.rt;
    // The part of the stage the device really shows; a page smaller than this would leave bands at
    // the edges.
    const platform::Rect seen = rt.stage.visibleArea();
    auto covers = [&](const char* path) {
      platform::DisplayObject* n = g.main->view->find(path);
      // A page that is not there counts as not covering, so the check fails instead of reading a
      // null node.
      if (!n) return false;
      const platform::Rect b = n->boundsIn(rt.stage.root.get());
      // A unit's slack across, where the height limits the scale by a hair.
      return b.x <= seen.x + 1 && b.y <= seen.y && b.x + b.w >= seen.x + seen.w - 1 &&
             b.y + b.h >= seen.y + seen.h;
    };
    g.advance(100);
    EXPECT_TRUE(covers("splashScreen")) << c.w << "x" << c.h;
    g.advance(4000);
    EXPECT_TRUE(covers("lobby")) << c.w << "x" << c.h;
    ASSERT_TRUE(g.tap("lobby.iconHolder.game9"));
    // Checked right after the tap, so the machine has to fill the screen from its first moment.
    EXPECT_TRUE(covers("gameEight")) << c.w << "x" << c.h;
  }
}
