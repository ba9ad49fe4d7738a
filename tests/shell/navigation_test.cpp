/*
 * Checks where the back key, the icons and the device's own events lead. The back key peels off
 * one layer at a time: an open leaderboard, settings page or machine overlay goes first, the next
 * press leaves the machine through a splash to the lobby, and in the lobby it brings up the exit
 * question. The tests read the result from the shell's state and the objects on the stage, and
 * check dialogs and volume through the log and the backend.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/game_harness.h"

using testing_support::GameHarness;
using testing_support::GameOptions;

namespace {
// 4000 ms is the whole splash: a millisecond less and the lobby does not exist yet.
void toLobby(GameHarness& g) {
  g.start();
  g.advance(4000);
}
}  // namespace

TEST(Navigation, MachineAndBackThroughANewSplash) {
  GameHarness g;
  toLobby(g);
  ASSERT_TRUE(g.tap("lobby.iconHolder.game9"));
  EXPECT_EQ(g.shellState()["gameOnePage"].asString(), "gameEight");
  EXPECT_EQ(g.get("gameEight")["x"].asNumber(), 480);
  EXPECT_TRUE(g.cmd("key back")["defaultPrevented"].asBool());
  EXPECT_FALSE(g.get("gameEight")["exists"].asBool());
  EXPECT_TRUE(g.get("splashScreen")["exists"].asBool());
  EXPECT_EQ(g.shellState()["whatsOpen"].asString(), "machine");  // until the lobby shows
  g.cmd("key back");                                             // during the splash: nothing
  g.advance(3999);
  EXPECT_FALSE(g.get("lobby")["exists"].asBool());
  g.advance(1);
  EXPECT_TRUE(g.get("lobby")["exists"].asBool());
  EXPECT_EQ(g.shellState()["whatsOpen"].asString(), "lobby");
}

TEST(Navigation, KeyDuringTheFirstSplashChangesNothing) {
  GameHarness g;
  g.start();
  g.cmd("key back");
  EXPECT_TRUE(g.entries("dialog.show").empty());
  g.advance(4000);
  EXPECT_TRUE(g.get("lobby")["exists"].asBool());
}

TEST(Navigation, KeyClosesTheSettingsOverlayFirstThenAsksToExit) {
  GameHarness g;
  toLobby(g);
  ASSERT_TRUE(g.tap("lobby.settingsBtn"));
  EXPECT_TRUE(g.get("settings")["exists"].asBool());
  // Reading the log empties it, so the later checks see just what each key press added.
  g.entries();
  g.cmd("key back");
  EXPECT_FALSE(g.get("settings")["exists"].asBool());
  EXPECT_TRUE(g.entries("dialog.show").empty());
  g.cmd("key back");
  auto shown = g.entries("dialog.show");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].str("title"), "EXIT?");
  EXPECT_EQ(shown[0].str("message"), "Are you sure you want to exit?");
  EXPECT_EQ(shown[0]["buttons"].dump(), R"(["YES","NO"])");
}

// The empty answer picks neither button and must count as NO. Exiting is a request to the backend
// and leaves the lobby standing, so the last check holds for YES too.
TEST(Navigation, ExitQuestion) {
  for (const char* answer : {"NO", "", "YES"}) {
    GameHarness g;
    toLobby(g);
    g.cmd("key back");
    g.cmd(std::string("dialog ") + answer);
    EXPECT_EQ(g.backend->exited(), std::string(answer) == "YES") << answer;
    EXPECT_TRUE(g.get("lobby")["exists"].asBool());
  }
}

TEST(Navigation, KeyInAMachineClosesTheLeaderboardFirstThenLeaves) {
  GameHarness g;
  toLobby(g);
  g.tap("lobby.iconHolder.game9");
  g.main->showLeaderBoard();
  EXPECT_TRUE(g.shellState()["leaderBoardOn"].asBool());
  g.cmd("key back");
  EXPECT_FALSE(g.shellState()["leaderBoardOn"].asBool());
  EXPECT_TRUE(g.get("gameEight")["exists"].asBool());
  g.cmd("key back");
  EXPECT_FALSE(g.get("gameEight")["exists"].asBool());
  EXPECT_TRUE(g.get("splashScreen")["exists"].asBool());
}

TEST(Navigation, KeyInAMachineWithItsSettingsOpenClosesOnlyTheOverlay) {
  GameHarness g;
  toLobby(g);
  g.tap("lobby.iconHolder.game9");
  g.main->openSettingPage(true);
  g.cmd("key back");
  EXPECT_FALSE(g.get("settings")["exists"].asBool());
  EXPECT_TRUE(g.get("gameEight")["exists"].asBool());
}

TEST(Navigation, KeyInAMachineClosesItsOwnOverlayFirstThenLeaves) {
  struct Case {
    const char* overlay;  // the machine's state field that says it is open
    // Returns void because ASSERT_TRUE leaves its function with a bare return.
    std::function<void(GameHarness&)> open;
  };
  const Case cases[] = {
      {"payChartOpen",
       [](GameHarness& g) { ASSERT_TRUE(g.tap("gameEight.buttonCont.settingBtn")); }},
      {"autoplayPanel", [](GameHarness& g) { g.main->gameOnePage->openAutoplayPanel(); }},
  };
  for (const auto& c : cases) {
    GameHarness g;
    toLobby(g);
    g.tap("lobby.iconHolder.game9");
    c.open(g);
    // A failed ASSERT in open() leaves just that lambda. This check ends the test if the overlay
    // is not up; otherwise the first key press would leave the machine and the failures after it
    // would mislead.
    ASSERT_TRUE(g.machineState()[c.overlay].asBool()) << c.overlay;
    EXPECT_TRUE(g.cmd("key back")["defaultPrevented"].asBool());
    EXPECT_FALSE(g.machineState()[c.overlay].asBool()) << c.overlay;
    EXPECT_TRUE(g.get("gameEight")["exists"].asBool()) << c.overlay;
    g.cmd("key back");
    EXPECT_FALSE(g.get("gameEight")["exists"].asBool()) << c.overlay;
  }
}

TEST(Navigation, VolumeFollowsTheLifecycleAndTheSoundSwitch) {
  GameHarness g;
  toLobby(g);
  g.cmd("deactivate");
  EXPECT_EQ(g.backend->volume(), 0);
  EXPECT_FALSE(g.backend->awake());
  g.cmd("activate");
  EXPECT_EQ(g.backend->volume(), 1);
  EXPECT_TRUE(g.backend->awake());
  g.main->changeSoundStatus();  // off
  // With the switch off, coming back to the front must not restore the volume to 1 as it did
  // above.
  g.cmd("deactivate");
  g.cmd("activate");
  EXPECT_EQ(g.backend->volume(), 0);
}

TEST(Navigation, TheSoundSwitchIsRememberedAcrossLaunches) {
  GameHarness g;
  toLobby(g);
  g.main->changeSoundStatus();
  EXPECT_EQ(g.profile()["soundStatus"].asString(), "off");
  // A second start() is a relaunch on the stored profile; activate must then follow the stored
  // switch as well.
  g.start();
  EXPECT_EQ(g.shellState()["soundStatus"].asString(), "off");
  EXPECT_EQ(g.backend->volume(), 0);
  g.advance(4000);
  g.cmd("activate");
  EXPECT_EQ(g.backend->volume(), 0);
}

TEST(Navigation, TurnedSidewaysTheGameWaitsUnderItsPageWithTheClockStill) {
  GameHarness g;
  g.start();
  g.advance(4000);
  ASSERT_TRUE(g.tap("lobby.iconHolder.game9"));
  g.advance(1000);
  ASSERT_TRUE(g.tap("gameEight.buttonCont.spinBtn"));
  // 300 ms puts the turn in the middle of the spin, so a reel that kept moving would show in its
  // y.
  g.advance(300);
  const double now = g.cmd("now")["nowMs"].asNumber();
  const double reelY = g.get("gameEight.reel1")["y"].asNumber();
  const int portraitW = g.rt->stage.deviceWidth(), portraitH = g.rt->stage.deviceHeight();
  // setDevice gives the stage its new size and the turn command tells the game; turning back takes
  // the same two steps.
  g.rt->stage.setDevice(portraitH, portraitW);  // the screen as it is held now
  auto turned = g.cmd("turn landscape");
  EXPECT_TRUE(turned["paused"].asBool());
  EXPECT_TRUE(g.get("turnPhone")["visible"].asBool());
  {
    // The page covers the whole screen held sideways, not only the design area's column.
    const platform::Rect seen = g.rt->stage.visibleArea();
    // Bounds are taken in the root's coordinates to compare with the visible area; each edge may
    // fall short by 1 unit.
    const platform::Rect b = g.main->view->find("turnPhone")->boundsIn(g.rt->stage.root.get());
    EXPECT_TRUE(b.x <= seen.x + 1 && b.y <= seen.y + 1 && b.x + b.w >= seen.x + seen.w - 1 &&
                b.y + b.h >= seen.y + seen.h - 1)
        << b.x << "," << b.y << " " << b.w << "x" << b.h << " of " << seen.w << "x" << seen.h;
  }
  EXPECT_FALSE(g.tap("gameEight.buttonCont.betMaxBtn")) << "the page takes every tap";
  // The key press has to be ignored while the page is up: the machine is still open below.
  g.cmd("key back");
  g.advance(5000);
  EXPECT_EQ(g.cmd("now")["nowMs"].asNumber(), now) << "the game's time stands still";
  EXPECT_EQ(g.get("gameEight.reel1")["y"].asNumber(), reelY);
  EXPECT_EQ(g.shellState().str("whatsOpen"), "machine");

  g.rt->stage.setDevice(portraitW, portraitH);
  g.cmd("turn portrait");
  EXPECT_FALSE(g.get("turnPhone")["exists"].asBool());
  g.advance(100);
  EXPECT_NE(g.get("gameEight.reel1")["y"].asNumber(), reelY) << "the spin carries on";
  g.advance(10000);
  EXPECT_TRUE(g.get("gameEight.buttonCont.spinBtn")["taps"].asBool()) << "and settles";
}
