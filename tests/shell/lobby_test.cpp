/*
 * Checks what the lobby shows and which taps it takes, by writing a profile, starting the game and
 * reading the display by path after 4000 ms, when the lobby is up. The preset has to be in place
 * before start(), since level, diamonds and balance come from the stored profile. Tests with
 * several cases build a new game for each, so no case inherits another's progress.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/lobby.h"
#include "support/game_harness.h"

using testing_support::GameHarness;

// Places are counted in the order of lobbyIcons, not by the number in an icon's name: game9 is
// open at level 1, game5 from level 3. Levels between two bounds change nothing (2 still opens
// one, 32 opens eleven), and a level stored as text, "33", opens no more than an empty profile
// does.
TEST(Lobby, UnlocksFollowTheStoredLevel) {
  struct Case {
    const char* preset;
    int unlocked;  // how many icons, in the lobby's order
  } cases[] = {{"{}", 1},
               {R"({"levelNumber": 1})", 1},
               {R"({"levelNumber": 2})", 1},
               {R"({"levelNumber": 3})", 2},
               {R"({"levelNumber": 32})", 11},
               {R"({"levelNumber": 33})", 12},
               {R"({"levelNumber": "33"})", 1}};
  for (auto& c : cases) {
    GameHarness g;
    g.preset(c.preset);
    g.start();
    g.advance(4000);
    for (size_t i = 0; i < shell::lobbyIcons.size(); ++i) {
      const auto& icon = shell::lobbyIcons[i];
      std::string n = std::to_string(icon.icon);
      bool open = static_cast<int>(i) < c.unlocked;
      EXPECT_EQ(g.get("lobby.iconHolder.lockedOrUnlocked" + n)["frame"].asNumber(), open ? 2 : 1)
          << c.preset << " icon " << n;
    }
  }
}

TEST(Lobby, AnUnlockedIconOpensItsMachineAndALockedOneDoesNothing) {
  GameHarness g;
  g.preset(R"({"levelNumber": 3})");
  g.start();
  g.advance(4000);
  EXPECT_FALSE(g.tap("lobby.iconHolder.game7"));  // gameNine needs level 6
  EXPECT_EQ(g.shellState()["whatsOpen"].asString(), "lobby");
  EXPECT_TRUE(g.tap("lobby.iconHolder.game5"));
  EXPECT_EQ(g.shellState()["whatsOpen"].asString(), "machine");
  EXPECT_EQ(g.shellState()["gameOnePage"].asString(), "gameThree");
  EXPECT_TRUE(g.get("gameThree")["exists"].asBool());
  EXPECT_FALSE(g.get("lobby")["exists"].asBool());
}

TEST(Lobby, TheDecorativeWheelsTurnAndTakeNoTaps) {
  GameHarness g;
  g.start();
  g.advance(4000);
  double before = g.get("lobby.iconHolder.icon1Wheel.wheelInside")["rotation"].asNumber();
  g.advance(1250);
  double after = g.get("lobby.iconHolder.icon1Wheel.wheelInside")["rotation"].asNumber();
  // 90 degrees in 1.25 s is 72 a second, so the one degree allowed covers about 14 ms of timing.
  EXPECT_NEAR(after - before, 90, 1.0);  // a quarter turn in 1.25 s at constant speed
  EXPECT_FALSE(g.get("lobby.iconHolder.icon1Wheel")["taps"].asBool());
  EXPECT_FALSE(g.get("lobby.iconHolder.icon1Wheel.wheelInside")["taps"].asBool());
}

// The bar's scale is the diamonds held over those the level needs: 30 of 50 gives 0.6, 450 of 900
// gives 0.5, 150 of 100 gives 1.5. The last case also shows that starting with more diamonds than
// needed does not raise the level.
TEST(Lobby, LevelBar) {
  struct Case {
    const char* preset;
    const char* levelText;
    double scale;
  } cases[] = {
      {"{}", "1", 0},
      {R"({"levelNumber": 1, "diamond": 30})", "1", 0.6},
      {R"({"levelNumber": 20, "diamond": 450})", "20", 0.5},  // capped at 900, not 1000
      {R"({"levelNumber": 2, "diamond": 150})", "2", 1.5},    // not clamped
  };
  for (auto& c : cases) {
    GameHarness g;
    g.preset(c.preset);
    g.start();
    g.advance(4000);
    EXPECT_EQ(g.get("lobby.levelNumberDisplay")["text"].asString(), c.levelText) << c.preset;
    EXPECT_NEAR(g.get("lobby.levelBar.levelMask")["scaleX"].asNumber(), c.scale, 1e-12) << c.preset;
  }
}

TEST(Lobby, CreditsUseDigitGrouping) {
  GameHarness g;
  g.preset(R"({"balance": 1234567})");
  g.start();
  g.advance(4000);
  EXPECT_EQ(g.get("lobby.totalCredits")["text"].asString(), "1,234,567");
}

TEST(Lobby, WithReducedMotionTheWheelsAndAMachinesDecorationsStandStillAndItsReelsStillSpin) {
  testing_support::GameOptions o;
  o.reducedMotion = true;
  GameHarness g(o);
  g.start();
  g.advance(4000);
  double before = g.get("lobby.iconHolder.icon1Wheel.wheelInside")["rotation"].asNumber();
  g.advance(1250);
  EXPECT_EQ(g.get("lobby.iconHolder.icon1Wheel.wheelInside")["rotation"].asNumber(), before);
  ASSERT_TRUE(g.tap("lobby.iconHolder.game9"));
  g.advance(1000);
  // The machine's decorations stand still too: the wheel's turning light and the 100X badge.
  const double light = g.get("gameEight.wheelLight")["rotation"].asNumber();
  const double badge = g.get("gameEight.hundredXImg")["scaleX"].asNumber();
  g.advance(1250);
  EXPECT_EQ(g.get("gameEight.wheelLight")["rotation"].asNumber(), light);
  EXPECT_EQ(g.get("gameEight.hundredXImg")["scaleX"].asNumber(), badge);
  // Read before the spin and compared 2200 ms into it, so the spin must not have moved the ring
  // on.
  const double frame = g.get("gameEight.bigWinLight")["frame"].asNumber();
  const double reelY = g.get("gameEight.reel1")["y"].asNumber();
  ASSERT_TRUE(g.tap("gameEight.buttonCont.spinBtn"));
  g.advance(200);
  EXPECT_NE(g.get("gameEight.reel1")["y"].asNumber(), reelY) << "the reels spin";
  g.advance(2000);
  EXPECT_EQ(g.get("gameEight.bigWinLight")["frame"].asNumber(), frame) << "the light ring rests";
}
