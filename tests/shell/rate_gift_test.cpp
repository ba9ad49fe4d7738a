/*
 * Covers two pages the shell raises by itself or on request: the rating prompt and the gift for a
 * player without credits. The prompt depends on the launch count, on whether it was already shown
 * in this run and on a stored answer. The gift is paid when its dialog is answered, counted up on
 * the machine or credited in full if the player has left it.
 */
#include <gtest/gtest.h>

#include "support/game_harness.h"

using testing_support::GameHarness;

namespace {
void inLobby(GameHarness& g, const char* preset) {
  g.preset(preset);
  g.start();
  g.advance(4000);
}
}  // namespace

TEST(RatePrompt, NeverOnTheFirstLaunch) {
  GameHarness g;
  inLobby(g, "{}");
  g.tap("lobby.settingsBtn");
  g.tap("settings.reviewBtn");
  // The button still closes the settings, even though no prompt follows.
  EXPECT_FALSE(g.get("settings")["exists"].asBool());
  EXPECT_FALSE(g.get("ratePage")["exists"].asBool());
}

TEST(RatePrompt, OncePerRunAndNeverAgainOnceAnswered) {
  // Later stores nothing, never stores the answer without opening the store, and review does both.
  struct Case {
    const char* button;
    bool rated, openedStore;
  } cases[] = {{"laterBtn", false, false}, {"neverBtn", true, false}, {"reviewBtn", true, true}};
  for (auto& c : cases) {
    GameHarness g;
    // A stored launch count makes this a repeat launch, without which the prompt would stay away.
    inLobby(g, R"({"totalOpen": 3})");
    g.tap("lobby.settingsBtn");
    g.tap("settings.reviewBtn");
    ASSERT_TRUE(g.get("ratePage")["exists"].asBool()) << c.button;
    EXPECT_EQ(g.get("ratePage")["x"].asNumber(), 480);
    g.entries();
    ASSERT_TRUE(g.tap(std::string("ratePage.") + c.button));
    EXPECT_FALSE(g.get("ratePage")["exists"].asBool());
    EXPECT_EQ(g.profile()["ratedStatus"].asString() == "rated", c.rated) << c.button;
    EXPECT_EQ(g.entries("url.open").size(), c.openedStore ? 1u : 0u) << c.button;
    g.main->openRatePage();  // not again in this run
    EXPECT_FALSE(g.get("ratePage")["exists"].asBool());
    // A new launch clears the once-per-run limit but keeps the profile, so only the player who
    // chose later is asked again.
    g.start();  // the next launch
    g.advance(4000);
    g.main->openRatePage();
    EXPECT_EQ(g.get("ratePage")["exists"].asBool(), !c.rated) << c.button;
  }
}

TEST(Gift, CountedUpOnTheMachineAfterTheDialog) {
  GameHarness g;
  inLobby(g, R"({"balance": 3})");
  g.tap("lobby.iconHolder.game9");
  g.entries();
  g.main->openMessageBox();
  auto shown = g.entries("dialog.show");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].str("title"), "No Credits");
  EXPECT_EQ(shown[0].str("message"), "Heres a bonus 10k credits");
  EXPECT_EQ(shown[0]["buttons"].dump(), R"(["Thank You"])");
  g.cmd("dialog Thank You");
  // Time for the count-up to finish: 3 + 10000.
  g.advance(2000);
  EXPECT_EQ(g.profile()["balance"].asNumber(), 10003);
}

TEST(Gift, NotLostWhenThePlayerLeftTheMachine) {
  GameHarness g;
  inLobby(g, R"({"balance": 2})");
  g.tap("lobby.iconHolder.game9");
  g.main->openMessageBox();
  g.cmd("key back");
  g.cmd("dialog");
  // Read without advancing the clock: with no machine to count on, the whole 10000 is added at
  // once.
  EXPECT_EQ(g.profile()["balance"].asNumber(), 10002);
}
