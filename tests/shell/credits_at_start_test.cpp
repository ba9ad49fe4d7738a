// Start-up pays the credits a run left owed, once: the hourly bonus once collected, the gift once
// offered, a double-or-nothing stake kept by an earlier build; and a record that does not read.
#include <gtest/gtest.h>

#include "services/pending_credits.h"
#include "support/game_harness.h"

using testing_support::GameHarness;

namespace {
double balance(GameHarness& g) { return g.profile()["balance"].asNumber(-1); }
bool nothingInPlay(GameHarness& g) { return !g.profile().has(services::PendingCredits::key); }
}  // namespace

TEST(CreditsAtStart, TheHourlyBonusKilledAtAnyMomentOfItsCountIsPaidOnce) {
  // The coins land by 2050 ms after the collect; then 250, 100, 100, 50 a frame.
  for (double killAfterMs : {0.0, 500.0, 2060.0, 2080.0, 2100.0, 4000.0}) {
    SCOPED_TRACE(killAfterMs);
    GameHarness g;
    g.start();
    g.advance(4000);
    ASSERT_TRUE(g.tap("lobby.hourlyBonusMc.collectBtn"));
    g.advance(killAfterMs);
    g.start();
    EXPECT_EQ(balance(g), 50500);
    EXPECT_TRUE(nothingInPlay(g));
    EXPECT_EQ(g.profile()["lastPlayed"].asString(), "2026-12-23T11:15:00")
        << "collected: not ready again";
    g.start();
    EXPECT_EQ(balance(g), 50500) << "paid once";
  }
}

TEST(CreditsAtStart, TheGiftOnceOfferedIsPaidOnce) {
  struct Case {
    const char* what;
    bool answered;
    double afterMs;
  };
  for (const Case c : {Case{"the dialog up", false, 0}, Case{"counting up", true, 100},
                       Case{"counted", true, 3000}}) {
    SCOPED_TRACE(c.what);
    GameHarness g;
    g.preset(R"({"balance": 3})");
    g.start();
    g.advance(4000);
    g.tap("lobby.iconHolder.game9");
    g.main->openMessageBox();
    if (c.answered) g.cmd("dialog Thank You");
    g.advance(c.afterMs);
    g.start();
    EXPECT_EQ(balance(g), 10003);
    g.start();
    EXPECT_EQ(balance(g), 10003) << "paid once";
  }
}

// A profile written by the build before credits in play: the stake its double-or-nothing game
// held is returned, the key gone, and everything else reads as it did.
TEST(CreditsAtStart, AnOldProfilesDoubleOrNothingStakeIsReturnedOnce) {
  GameHarness g;
  g.preset(
      R"({"balance": 20000, "levelNumber": 3, "diamond": 7, "totalOpen": 4, "donStake": 600})");
  g.start();
  auto p = g.profile();
  EXPECT_EQ(p["balance"].asNumber(), 20600);
  EXPECT_EQ(p["levelNumber"].asNumber(), 3);
  EXPECT_EQ(p["diamond"].asNumber(), 7) << "a stake earns no diamonds";
  EXPECT_EQ(p["totalOpen"].asNumber(), 5);
  EXPECT_FALSE(p.has("donStake"));
  EXPECT_TRUE(nothingInPlay(g));
  g.advance(4000);
  EXPECT_EQ(g.get("creditsAddedToast.creditsAddedText")["text"].asString(),
            "WELCOME BACK! +600 CREDITS ADDED");
  g.start();
  EXPECT_EQ(balance(g), 20600);
}

TEST(CreditsAtStart, RecordsLeftBehindAreSettledOrDropped) {
  struct Case {
    const char* what;
    const char* record;  // the stored text of the credits in play
    double balance, diamond, level;
  };
  const Case cases[] = {
      {"two credits and their diamonds",
       R"([{"id":1,"source":"spin","amount":300,"diamonds":2},)"
       R"({"id":2,"source":"hourlyBonus","amount":250,"diamonds":0}])",
       1550, 12, 1},
      // 48 + 3 meets level 1's 50: level 2 and its reward of 200.
      {"diamonds that complete a level pay its reward",
       R"([{"id":4,"source":"spin","amount":30,"diamonds":3}])", 1230, 1, 2},
      {"not a record", R"(not json)", 1000, 10, 1},
      {"a negative amount", R"([{"id":1,"source":"spin","amount":-5,"diamonds":0}])", 1000, 10, 1},
      {"an amount beyond the credit limit is capped",
       R"([{"id":1,"source":"spin","amount":1e300,"diamonds":0}])", 9007199254740992, 10, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness g;
    const double diamond = std::string(c.what).find("complete") != std::string::npos ? 48 : 10;
    g.preset(std::string(R"({"balance": 1000, "levelNumber": 1, "diamond": )") +
             std::to_string(diamond) + "}");
    g.rt->store(shell::PlayerProfile::storeName).setString(services::PendingCredits::key, c.record);
    g.rt->store(shell::PlayerProfile::storeName).save();
    g.start();
    auto p = g.profile();
    EXPECT_EQ(p["balance"].asNumber(), c.balance);
    EXPECT_EQ(p["diamond"].asNumber(), c.diamond);
    EXPECT_EQ(p["levelNumber"].asNumber(), c.level);
    EXPECT_TRUE(nothingInPlay(g));
  }
}

TEST(CreditsAtStart, IdsStayUniqueAsCreditsComeAndGo) {
  GameHarness g;
  g.start();
  auto credits = g.main->ddSo.credits();
  const uint64_t a = credits.add(services::credit::spin, 10, 1);
  const uint64_t b = credits.add(services::credit::gift, 20);
  credits.remove(a);
  const uint64_t c = credits.add(services::credit::spin, 30, 1);
  EXPECT_NE(c, b);
  credits.setAmount(b, 25);
  EXPECT_EQ(credits.find(b)->amount, 25);
  EXPECT_EQ(credits.find(c)->amount, 30);
  EXPECT_FALSE(credits.find(a));
  EXPECT_FALSE(credits.remove(0)) << "0 names no credit";
  EXPECT_EQ(credits.oldest(services::credit::spin)->id, c);
}
