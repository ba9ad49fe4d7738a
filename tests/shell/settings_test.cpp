/*
 * Checks the settings overlay and the leaderboard, the latter through the requests and web pages
 * written to the log. Opening the leaderboard posts the balance as the score, and the page is
 * loaded when that post has been answered; a score that could not be delivered is kept in
 * scorePost and sent when a connection notice arrives. A device without a stored token asks to
 * register first, and a token it gets is stored in the profile and sent along. setHoldPosts()
 * keeps answers back until answerHeldPosts(), which lets the tests look at the moment in between.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "services/leaderboard.h"
#include "support/game_harness.h"

using testing_support::GameHarness;

// One overlay serves both places; the flag given to openSettingPage picks the buttons and the menu
// background's frame. The machine is opened first where the flag says so, to keep flag and place
// in step.
TEST(Settings, LobbyAndMachineForms) {
  struct Case {
    bool fromMachine;
    std::vector<const char*> shown, hidden;
    int menuFrame;
  } cases[] = {
      {false,
       {"soundOnOff", "notificationBtn", "reviewBtn"},
       {"leaderBoard", "paychartBtn", "lobbyBtn"},
       2},
      {true,
       {"soundOnOff", "leaderBoard", "paychartBtn", "lobbyBtn"},
       {"notificationBtn", "reviewBtn"},
       1},
  };
  for (auto& c : cases) {
    GameHarness g;
    g.start();
    g.advance(4000);
    if (c.fromMachine) g.tap("lobby.iconHolder.game9");
    g.main->openSettingPage(c.fromMachine);
    for (auto* n : c.shown)
      EXPECT_TRUE(g.get(std::string("settings.") + n)["visible"].asBool()) << n;
    for (auto* n : c.hidden)
      EXPECT_FALSE(g.get(std::string("settings.") + n)["visible"].asBool()) << n;
    EXPECT_EQ(g.get("settings.menuBg")["frame"].asNumber(), c.menuFrame);
    EXPECT_FALSE(g.get("settings.menuBg")["taps"].asBool());
  }
}

TEST(Settings, NotificationSwitch) {
  GameHarness g;
  g.start();
  g.advance(4000);
  g.tap("lobby.settingsBtn");
  EXPECT_EQ(g.get("settings.notificationBtn")["frame"].asNumber(), 1);
  g.entries();
  g.tap("settings.notificationBtn");
  // The defaults are the opposite of what is expected, here and below, so a missing field fails
  // the check rather than passing by default.
  EXPECT_EQ(g.profile()["notificationStatus"].asBool(true), false);
  EXPECT_EQ(g.get("settings.notificationBtn")["frame"].asNumber(), 2);
  EXPECT_EQ(g.entries("notification.cancelAll").size(), 1u);
  g.tap("settings.notificationBtn");
  EXPECT_EQ(g.profile()["notificationStatus"].asBool(false), true);
  // Switching on again plans nothing by itself; the log was emptied by the read above, so this
  // covers the second tap alone.
  EXPECT_TRUE(g.entries("notification.schedule").empty());
}

TEST(Settings, BackdropClosesTheOverlay) {
  GameHarness g;
  g.start();
  g.advance(4000);
  g.tap("lobby.settingsBtn");
  ASSERT_TRUE(g.tap("settings.blackArea"));
  EXPECT_FALSE(g.get("settings")["exists"].asBool());
  EXPECT_FALSE(g.shellState()["settingPage"].asBool());
}

// A device that registered on an earlier run: its score posts go on their own.
const char* registered =
    R"({"deviceToken": "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"})";

TEST(Leaderboard, EachOpeningPostsTheScoreAndShowsThePage) {
  GameHarness g;
  g.preset(registered);
  g.start();
  g.advance(4000);
  g.tap("lobby.iconHolder.game9");
  g.entries();
  g.main->showLeaderBoard();
  auto posts = g.entries("http.post");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].str("url"), "http://127.0.0.1:8080/post/vantoric/score/");
  // The score is the balance, 50,000 for a new game, and userData is JSON packed into a text
  // field.
  EXPECT_EQ(posts[0]["fields"].str("score"), "50000");
  EXPECT_EQ(posts[0]["fields"].str("status"), "postScore");
  EXPECT_EQ(posts[0]["fields"].str("userData"), "{\"levelNumber\": 1}");
  g.cmd("key back");
  g.main->showLeaderBoard();
  // One page, not two: reading the posts above took the first opening's page out of the log as
  // well.
  auto views = g.entries("webview.show");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(
      views[0].str("url"),
      "http://127.0.0.1:8080/get/vantoric/webviewleaderboard/alltime/50000/HEADLESS-TEST-DEVICE");
}

// What matters is that the post was answered, not how: a failed one still leads to the page,
// whereas closing the leaderboard first cancels it.
TEST(Leaderboard, ThePageIsLoadedOnlyOnceItsPostWasAnswered) {
  struct Case {
    const char* what;
    bool delivered;
    bool closeFirst;  // the player closes the leaderboard before the answer
    std::size_t pages;
  };
  for (const Case& c : {Case{"post stored", true, false, 1}, Case{"post failed", false, false, 1},
                        Case{"closed while posting", true, true, 0}}) {
    GameHarness g;
    g.preset(registered);
    g.start();
    g.advance(4000);
    g.tap("lobby.iconHolder.game9");
    g.backend->setHoldPosts(true);
    g.entries();
    g.main->showLeaderBoard();
    // The log is taken whole and counted by type, since a read for one type would throw the others
    // away.
    auto sent = g.entries();
    auto count = [&](const char* type) {
      return std::count_if(sent.begin(), sent.end(),
                           [&](const platform::Json& e) { return e.str("type") == type; });
    };
    EXPECT_EQ(count("http.post"), 1) << c.what;
    EXPECT_EQ(count("webview.show"), 0)
        << c.what << ": the page was read before the post was stored";
    if (c.closeFirst) g.cmd("key back");
    g.backend->answerHeldPosts(c.delivered);
    EXPECT_EQ(g.entries("webview.show").size(), c.pages) << c.what;
  }
  // A post answered after the leaderboard was closed and opened again opens no second page.
  GameHarness g;
  g.preset(registered);
  g.start();
  g.advance(4000);
  g.tap("lobby.iconHolder.game9");
  g.backend->setHoldPosts(true);
  g.main->showLeaderBoard();
  g.cmd("key back");
  g.main->showLeaderBoard();
  g.entries();
  // Two posts are held by now, from the closed opening and the current one. Both are answered, and
  // just the current one may load the page.
  g.backend->answerHeldPosts(true);
  EXPECT_EQ(g.entries("webview.show").size(), 1u);
}

TEST(Leaderboard, OfflineACardOfTheGameAndThePostSentWhenTheConnectionIsBack) {
  GameHarness g;
  g.preset(registered);
  g.start();
  g.advance(4000);
  g.tap("lobby.iconHolder.game9");
  g.backend->setOnline(false);
  g.entries();
  g.main->showLeaderBoard();
  auto sent = g.entries();
  for (auto& e : sent) {
    EXPECT_NE(e.str("type"), "http.post") << "no request that can only fail";
    EXPECT_NE(e.str("type"), "webview.show");
  }
  ASSERT_TRUE(g.get("leaderboardOffline")["exists"].asBool());
  EXPECT_EQ(g.get("leaderboardOffline.offlineText")["text"].asString(),
            "The leaderboard needs\na connection");
  EXPECT_FALSE(g.get("closeButtonMc")["visible"].asBool()) << "the card has its own close";
  // asBool(true) makes a missing value count as visible, so a part that is not found fails the
  // check too.
  for (const char* part : {"leaderClose.pageFrame", "leaderClose.loadingText"})
    EXPECT_FALSE(g.get(part)["visible"].asBool(true)) << part << ": no empty frame around the card";
  ASSERT_TRUE(g.tap("leaderboardOffline.closeBtn"));
  EXPECT_FALSE(g.get("leaderboardOffline")["exists"].asBool());
  EXPECT_FALSE(g.shellState()["leaderBoardOn"].asBool());

  // Opened again offline with another balance: the newer score replaces the kept one.
  g.main->ddSo.setBalance(42000);
  g.main->showLeaderBoard();
  g.cmd("key back");
  EXPECT_TRUE(g.main->scorePost->keeping());
  g.backend->setOnline(true);
  g.rt->notices.connection(true);
  auto posts = g.entries("http.post");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["fields"].str("score"), "42000");
  EXPECT_FALSE(g.main->scorePost->keeping());
  g.rt->notices.connection(true);
  EXPECT_TRUE(g.entries("http.post").empty()) << "sent once";
}

// Here the request did go out and failed, unlike the offline case where none is made; both end
// with the score kept.
TEST(Leaderboard, AFailedPostIsKeptForTheConnectionsReturn) {
  GameHarness g;
  g.preset(registered);
  g.start();
  g.advance(4000);
  g.tap("lobby.iconHolder.game9");
  g.backend->setHoldPosts(true);
  g.main->showLeaderBoard();
  g.backend->answerHeldPosts(false);
  EXPECT_TRUE(g.main->scorePost->keeping());
  // With the hold lifted the resent post is answered at once, which lets keeping() turn false
  // below.
  g.backend->setHoldPosts(false);
  g.entries();
  g.rt->notices.connection(true);
  EXPECT_EQ(g.entries("http.post").size(), 1u);
  EXPECT_FALSE(g.main->scorePost->keeping());
}

TEST(Leaderboard, TheDeviceRegistersOnItsFirstContactAndItsPostsCarryTheToken) {
  const std::string token(64, 'c');
  struct Case {
    const char* what;
    bool delivered;
    std::string answer;
    std::string kept;  // the token kept in the profile, "" for none
  };
  for (const Case& c : std::vector<Case>{
           {"the server's token", true, "{\"token\":\"" + token + "\"}", token},
           {"the id is taken", true, "this device id is registered already", ""},
           {"a token that is not one", true, "{\"token\":\"c0ffee\"}", ""},
           {"no answer", false, "", ""},
       }) {
    GameHarness g;
    g.preset("{}");  // a new game
    // Set before start(), because the registration goes out during it and would be answered before
    // the test could choose the answer.
    g.backend->setHoldPosts(true);
    g.start();
    auto asked = g.entries("http.post");
    ASSERT_EQ(asked.size(), 1u) << c.what << ": a new game registers as it starts";
    EXPECT_EQ(asked[0].str("url"), "http://127.0.0.1:8080/post/vantoric/register/") << c.what;
    EXPECT_EQ(asked[0]["fields"].str("deviceID"), "HEADLESS-TEST-DEVICE") << c.what;
    g.backend->answerHeldPosts(c.delivered, c.answer);
    // A refusal or a malformed token leaves the field empty but still counts as an answer: the
    // leaderboard below does not ask again.
    EXPECT_EQ(g.profile().str("deviceToken"), c.kept) << c.what;
    g.advance(4000);
    g.tap("lobby.iconHolder.game9");
    g.main->showLeaderBoard();
    if (!c.delivered) {
      // Not reached at the start: the leaderboard's first post asks again, and is not reached
      // either.
      auto again = g.entries("http.post");
      ASSERT_EQ(again.size(), 1u) << c.what;
      EXPECT_EQ(again[0].str("url"), "http://127.0.0.1:8080/post/vantoric/register/") << c.what;
      g.backend->answerHeldPosts(false);
    }
    std::vector<platform::Json> posts, pages;
    // posts is replaced on each read while pages adds up, because the page may show in any of the
    // reads and must come once in total.
    auto take = [&] {
      posts.clear();
      for (auto& e : g.entries()) {
        if (e.str("type") == "http.post") posts.push_back(e);
        if (e.str("type") == "webview.show") pages.push_back(e);
      }
    };
    take();
    if (c.delivered) {
      ASSERT_EQ(posts.size(), 1u) << c.what;
      EXPECT_EQ(posts[0]["fields"].str("score"), "50000") << c.what;
      // With no token kept, the header reads as empty and the score goes out all the same.
      EXPECT_EQ(posts[0]["headers"].str("X-Device-Token"), c.kept) << c.what;
      g.backend->answerHeldPosts(true);
      take();
    } else {
      EXPECT_TRUE(posts.empty()) << c.what;
      EXPECT_TRUE(g.main->scorePost->keeping()) << c.what << ": the score waits";
      // Back online, the registration is asked for again, then the score goes.
      g.backend->setHoldPosts(false);
      g.rt->notices.connection(true);
      auto again = g.entries("http.post");
      // Order matters: the registration goes first, so that a token it brings can go with the
      // score.
      ASSERT_EQ(again.size(), 2u) << c.what;
      EXPECT_EQ(again[0].str("url"), "http://127.0.0.1:8080/post/vantoric/register/") << c.what;
      EXPECT_EQ(again[1]["fields"].str("score"), "50000") << c.what;
    }
    EXPECT_EQ(pages.size(), 1u) << c.what << ": the page follows the post's answer";
    // The next run keeps the token; without one it asks again once.
    g.backend->setHoldPosts(false);
    g.start();
    EXPECT_EQ(g.entries("http.post").size(), c.kept.empty() ? 1u : 0u)
        << c.what << ": without a token the next start asks again";
    g.advance(4000);
    g.tap("lobby.iconHolder.game9");
    g.entries();
    g.main->showLeaderBoard();
    g.cmd("key back");
    g.main->showLeaderBoard();
    // Two openings, two posts, both scores: a registration answered at this start is not repeated
    // within the run, even if it brought no token.
    EXPECT_EQ(g.entries("http.post").size(), 2u) << c.what;
  }
}
