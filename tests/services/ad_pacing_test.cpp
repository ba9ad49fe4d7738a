// Interstitial pacing: the bonus-game counter, the leaderboard's alternation, and both as the
// shell's state.
#include <gtest/gtest.h>

#include <string>

#include "services/ad_pacing.h"
#include "support/machine_support.h"

using rules::MachineId;
using testing_support::MachineGame;

namespace {

// The interstitial requests since the last call, as "L" (load) and "S" (show).
std::string requests(testing_support::GameHarness& g) {
  std::string out;
  for (auto& e : g.entries()) {
    if (e.str("type") == "ad.loadInterstitial") out += 'L';
    if (e.str("type") == "ad.showInterstitial") out += 'S';
  }
  return out;
}

}  // namespace

TEST(AdPacing, BonusGamesLoadOnOpeningAndShowOnEverySecondClose) {
  struct Case {
    const char* calls;  // o: a bonus game opens, c: one closes
    const char* requests;
    int mini;  // afterwards
  };
  const Case cases[] = {
      {"oc", "L", 1},
      {"ococ", "LLS", 0},
      {"occ", "LS", 0},  // a pick's result closed without a recorded opening still counts
      {"ococococ", "LLSLLS", 0},
      {"ocococ", "LLSL", 1},
      {"oooo", "LLLL", 0},
      {"ccccc", "SS", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calls);
    std::string got;
    services::AdPacing pacing([&] { got += 'L'; }, [&] { got += 'S'; });
    for (const char* p = c.calls; *p; ++p) pacing.adForMini(*p == 'c');
    EXPECT_EQ(got, c.requests);
    EXPECT_EQ(pacing.mini, c.mini);
  }
}

TEST(AdPacing, ThroughTheShellEachRequestReachesTheAdClient) {
  MachineGame m(MachineId::gameEight);
  requests(m.g);
  struct Step {
    bool gameClosed;
    const char* requests;
    int mini;
  };
  const Step steps[] = {{false, "L", 0}, {true, "", 1}, {false, "L", 1}, {true, "S", 0},
                        {false, "L", 0}, {true, "", 1}, {false, "L", 1}, {true, "S", 0}};
  int i = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(i++);
    m.g.main->adForMini(s.gameClosed);
    EXPECT_EQ(requests(m.g), s.requests);
    EXPECT_EQ(m.g.shellState().num("mini", -1), s.mini);
  }
  // The shell's own pass-throughs.
  m.g.main->loadInterAds();
  m.g.main->showInterAds();
  EXPECT_EQ(requests(m.g), "LS");
}

TEST(AdPacing, LeaderboardClosesAlternateLoadAndShowHoweverTheyAreClosed) {
  struct Close {
    const char* how;
    const char* request;
    bool leaderAdsAfter;
  };
  // The first close of a run loads, the second shows, and so on; the key closes as a tap does.
  const Close closes[] = {{"tap closeButtonMc", "L", true},
                          {"tap leaderClose", "S", false},
                          {"key back", "L", true},
                          {"key back", "S", false},
                          {"tap closeButtonMc", "L", true}};
  MachineGame m(MachineId::gameEight);
  EXPECT_FALSE(m.g.shellState()["leaderAds"].asBool());
  for (const auto& c : closes) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(m.tap("buttonCont.leaderBoardBtn"));
    requests(m.g);
    m.g.cmd(c.how);
    EXPECT_FALSE(m.g.shellState()["leaderBoardOn"].asBool());
    EXPECT_EQ(requests(m.g), c.request);
    EXPECT_EQ(m.g.shellState()["leaderAds"].asBool(), c.leaderAdsAfter);
  }
  // A close of a leaderboard that is not open is no close.
  m.g.main->closeLeaderBoard();
  EXPECT_EQ(requests(m.g), "");
  EXPECT_TRUE(m.g.shellState()["leaderAds"].asBool());
}

TEST(AdPacing, ARestartResetsThePeriodAndBothCounters) {
  MachineGame m(MachineId::gameEight);
  ASSERT_TRUE(m.tap("buttonCont.videoBtn"));
  m.g.cmd("ad started");
  m.g.cmd("ad rewarded");
  m.g.cmd("ad closed");
  m.g.main->adForMini(true);
  ASSERT_TRUE(m.tap("buttonCont.leaderBoardBtn"));
  m.g.main->closeLeaderBoard();
  auto before = m.g.shellState();
  ASSERT_TRUE(before["doubleTimerActive"].asBool());
  ASSERT_EQ(before.num("mini", 0), 1);
  ASSERT_TRUE(before["leaderAds"].asBool());
  m.g.start();
  auto after = m.g.shellState();
  EXPECT_FALSE(after["doubleTimerActive"].asBool());
  EXPECT_EQ(after.num("doubleTimeLeft", -1), 0);
  EXPECT_EQ(after.num("mini", -1), 0);
  EXPECT_FALSE(after["leaderAds"].asBool());
}
