/*
 * Checks which wins get a celebration, at which tier, and how the overlay ends. The tier edges are
 * put straight to tierOf; the other tests force chosen stops onto a MachineGame and advance its
 * clock by hand until the state reports what they wait for. They then compare the state, the
 * overlay's elements, the log and the balance.
 */
#include <gtest/gtest.h>

#include "machine/celebration.h"
#include "platform/format.h"
#include "support/machine_support.h"

using machine::CelebrationTier;
using rules::MachineId;
using testing_support::MachineGame;

TEST(Celebration, TiersStartAtTheirEdges) {
  struct Case {
    double bets;
    CelebrationTier tier;
  };
  // clang-format off
  const Case cases[] = {{0, CelebrationTier::none},   {14.9, CelebrationTier::none},
                        {15, CelebrationTier::big},   {49.9, CelebrationTier::big},
                        {50, CelebrationTier::mega},  {99.9, CelebrationTier::mega},
                        // clang-format on
                        {100, CelebrationTier::epic},
                        {2000, CelebrationTier::epic}};
  // Two bets show that the tier hangs on the ratio of win to bet: 45 credits are big at bet 3,
  // while bet 250 needs 3750.
  for (double bet : {3.0, 250.0})
    for (const auto& c : cases)
      EXPECT_EQ(machine::tierOf(c.bets * bet, bet), c.tier) << c.bets << " x " << bet;
}

namespace {
// The first stops on gameEight whose pay is at least `bets` times the bet.
std::array<double, 3> stopsPaying(int bets) {
  const auto& r = rules::machineRules(MachineId::gameEight);
  // Reel 3 varies fastest and the first match wins, so the pay may lie well above `bets`. The
  // wheel's stop on reel 3 is passed over, which keeps a wheel out of the spin.
  for (int a = 0; a <= r.highestStop; ++a)
    for (int b = 0; b <= r.highestStop; ++b)
      for (int c = 0; c <= r.highestStop; ++c)
        if (c != r.wheelStop && rules::evaluate(MachineId::gameEight, a, b, c).multiple >= bets)
          return {double(a), double(b), double(c)};
  ADD_FAILURE() << "nothing pays " << bets << " bets";
  return {};
}
}  // namespace

TEST(Celebration, ABigSpinWinIsCelebratedAndATapSkipsToTheSameCredits) {
  const auto stops = stopsPaying(15);
  const double pay =
      rules::evaluate(MachineId::gameEight, stops[0], stops[1], stops[2]).multiple * 3.0;
  // Taken from the real pay, since stopsPaying(15) promises only a lower bound.
  const std::string tier = std::string(machine::tierName(machine::tierOf(pay, 3)));
  double fullMs = 0, fullBalance = 0;
  // The full run must come first: the skipped one is measured against its time and balance.
  for (bool skip : {false, true}) {
    MachineGame m(MachineId::gameEight);
    // Reading the log empties it, so the counts below cover this spin alone.
    m.g.entries();
    m.spinOnto(stops);
    // (Its stops may start a fast spin, which stops reel 3 later.)
    for (double t = 0; m.state().num("winMoney", 0) == 0 && t < 10000; t += 1) m.g.advance(1);
    EXPECT_EQ(m.state()["celebration"].asString(), tier);
    EXPECT_TRUE(m.g.get("gameEight.celebration.celebrationTitle")["visible"].asBool());
    int sounds = 0, vibrations = 0;
    for (auto& e : m.g.entries()) {
      sounds += e.str("type") == "sound.play" && e.str("name") == tier + "WinSnd";
      // The reels' stops buzz briefly too; the celebration's vibration is the long one.
      vibrations += e.str("type") == "vibrate" && e.num("ms", 0) > 20;
    }
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(vibrations, 1);
    if (!skip) {
      // The overlay's amount follows the count-up.
      m.g.advance(250);
      // Without this, two texts both still at 0 would pass the next check.
      EXPECT_NE(m.text("winText"), "0");
      EXPECT_EQ(m.text("celebration.celebrationAmount"), m.text("winText"));
    }
    if (skip) {
      m.g.advance(60);
      EXPECT_TRUE(m.tap("celebration"));
    }
    const double ms = m.runUntilUnlocked();
    EXPECT_EQ(m.balance(), 50000 - 3 + pay);
    EXPECT_EQ(m.text("winText"), platform::formatGrouped(pay));
    if (!skip) {
      fullMs = ms;
      fullBalance = m.balance();
      EXPECT_EQ(m.text("celebration.celebrationAmount"), platform::formatGrouped(pay));
      // The overlay lingers a moment, letting taps through, then goes.
      EXPECT_FALSE(m.g.get("gameEight.celebration")["taps"].asBool(true));
      m.g.advance(machine::celebrationHoldMs + 50);
      EXPECT_EQ(m.state()["celebration"].asString(), "none");
    } else {
      EXPECT_LT(ms, fullMs) << "the count-up jumped to its end";
      EXPECT_EQ(m.balance(), fullBalance);
      // A tap once it has counted up removes it at once.
      if (m.state()["celebration"].asString() != "none") {
        m.screen->skipCelebration();
        EXPECT_EQ(m.state()["celebration"].asString(), "none");
      }
    }
  }
}

TEST(Celebration, NoneForSmallWinsOrTheNoCreditsGift) {
  MachineGame m(MachineId::gameEight, 6);
  m.spinOnto({5, 5, 5});  // 8 bets
  // One millisecond past the evaluation at 1700, when a celebration would already show; 8 bets
  // fall short of the 15 for big.
  m.g.advance(1701);
  EXPECT_EQ(m.state()["celebration"].asString(), "none");
  m.runUntilUnlocked();
  // 6 - 3 + 24 = 27; two losing spins of 3 leave 21, ..., down to 3, which brings the gift.
  while (m.balance() > 3) {
    m.spinOnto({1, 2, 3});
    m.runUntilUnlocked();
  }
  ASSERT_TRUE(m.g.rt->dialogOpen());
  m.g.cmd("dialog Thank You");
  m.g.advance(100);
  // At bet 3 the gift is over 3333 bets, which tierOf would call epic, so its size alone must not
  // start a celebration.
  EXPECT_EQ(m.state().num("winMoney", 0), 10000);
  EXPECT_EQ(m.state()["celebration"].asString(), "none");
}

TEST(Celebration, OneBannerShowsNotTheMachinesBigWinBannerUnderTheTiers) {
  MachineGame m(MachineId::gameEight);
  m.spinOnto(stopsPaying(50));
  for (double t = 0; m.state()["celebration"].asString() == "none" && t < 10000; t += 10)
    m.g.advance(10);
  ASSERT_EQ(m.state()["celebration"].asString(), "mega");
  // If the machine had no big banner to present, the loop below would prove nothing.
  ASSERT_EQ(m.state()["animType"].asString(), "big") << "a row the machine presents as big";
  // Sampled every 50 ms for three seconds, to catch a banner that comes up late.
  for (double t = 0; t < 3000; t += 50) {
    EXPECT_FALSE(m.el("bigWinLight")->visible) << "no BIG WIN! under MEGA WIN at " << t;
    m.g.advance(50);
  }
}
