// The exact odds: distributions that add up, the shares the draw promises, and a seeded replay of
// the game's own draws that must land on the enumerated figures.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "rules/machine_rules.h"
#include "rules/machine_stats.h"

namespace {

using rules::MachineId;

double chanceOf(const rules::StopDistribution& d, double value) {
  for (const auto& [v, p] : d)
    if (v == value) return p;
  return 0;
}

TEST(Odds, ReelDistributionsAddUpToOne) {
  for (MachineId m : rules::allMachines) {
    double weights = 0;
    for (const auto& c : rules::spinCases(m)) weights += c.weight;
    EXPECT_NEAR(weights, 1, 1e-12) << rules::machineName(m);
    for (int reel : {1, 2, 3}) {
      double sum = 0;
      for (const auto& [v, p] : rules::reelDistribution(m, reel)) sum += p;
      EXPECT_NEAR(sum, 1, 1e-12) << rules::machineName(m) << " reel " << reel;
    }
  }
}

TEST(Odds, SharesOfTheDraw) {
  // gameFour's base draw gives 8.5 and 0 once in 34 each.
  const auto four = rules::baseDistribution(MachineId::gameFour);
  EXPECT_NEAR(chanceOf(four, 8.5), 1.0 / 34, 1e-15);
  EXPECT_NEAR(chanceOf(four, 0), 1.0 / 34, 1e-15);
  EXPECT_NEAR(chanceOf(four, 4), 1.0 / 17, 1e-15);
  // gameEight's narrow range at 90 %: the values above 5 come from the wide range alone.
  double above5 = 0;
  for (const auto& [v, p] : rules::baseDistribution(MachineId::gameEight))
    if (v > 5) above5 += p;
  EXPECT_NEAR(above5, 0.1 * (3.0 / 14 + 1.0 / 28), 1e-15);
  // Highest values reached at all.
  EXPECT_EQ(rules::reelDistribution(MachineId::gameTen, 3).back().first, 5);
  EXPECT_EQ(rules::reelDistribution(MachineId::gameSix, 1).back().first, 6);
  EXPECT_EQ(rules::reelDistribution(MachineId::gameFour, 3).back().first, 8.5);
  // gameOne's reel 3 shows 6 from the base draw (1 / 14) on unforced spins and on the row 100
  // (0.5 % of forced spins), and half the time on the row 5..9 (5 % of forced spins).
  const double forced = 0.145;
  EXPECT_NEAR(chanceOf(rules::reelDistribution(MachineId::gameOne, 3), 6),
              (1 - forced) / 14 + forced * 0.005 / 14 + forced * 0.05 * 0.5, 1e-12);
  // Every spin is forced with chance 14.5 %: oddWinRandom 0..14, the 0 at half weight.
  double forcedWeight = 0;
  for (int w = 0; w < 15; ++w) forcedWeight += rules::perSpinWeight(w);
  EXPECT_NEAR(forcedWeight, forced, 1e-15);
}

// Plays many spins with the game's own draws and checks the sample against the exact figures,
// within five standard errors. Seeded, so every run sees the same spins.
TEST(Odds, SeededSpinsAgreeWithTheEnumeration) {
  constexpr int spins = 200000;
  for (MachineId m : rules::allMachines) {
    std::mt19937_64 gen(20240601 + static_cast<int>(m));
    std::function<double()> uniform = [&] { return static_cast<double>(gen() >> 11) * 0x1.0p-53; };
    const rules::MachineStats exact = rules::machineStats(m);
    double paid = 0, hits = 0, wheels = 0;
    for (int i = 0; i < spins; ++i) {
      const double odd = rules::drawPerSpin(uniform());
      const double win = rules::drawPerSpin(uniform());
      const double r1 = rules::drawStop(m, 1, odd, win, uniform);
      const double r2 = rules::drawStop(m, 2, odd, win, uniform);
      const double r3 = rules::drawStop(m, 3, odd, win, uniform);
      paid += rules::spinPay(m, r1, r2, r3);
      hits += rules::evaluate(m, rules::afterReelFeature(m, r1), rules::afterReelFeature(m, r2),
                              rules::afterReelFeature(m, r3))
                  .multiple > 0;
      wheels += r3 == rules::machineRules(m).wheelStop;
    }
    auto within = [](double sample, double expected, double sd) {
      return std::abs(sample - expected) <= 5 * sd / std::sqrt(double(spins));
    };
    const auto name = rules::machineName(m);
    EXPECT_TRUE(within(paid / spins, exact.rtpBase, exact.volatility))
        << name << " rtp " << paid / spins;
    EXPECT_TRUE(within(hits / spins, exact.hitFrequency,
                       std::sqrt(exact.hitFrequency * (1 - exact.hitFrequency))))
        << name;
    EXPECT_TRUE(within(wheels / spins, exact.wheelChance,
                       std::sqrt(exact.wheelChance * (1 - exact.wheelChance))))
        << name;
  }
}

TEST(Odds, TotalsHangTogether) {
  for (MachineId m : rules::allMachines) {
    const auto s = rules::machineStats(m);
    const auto& r = rules::machineRules(m);
    EXPECT_DOUBLE_EQ(s.rtpTotal, s.rtpBase + s.rtpWheel) << rules::machineName(m);
    EXPECT_NEAR(s.wheelChance, chanceOf(rules::reelDistribution(m, 3), r.wheelStop), 1e-12);
    EXPECT_NEAR(s.rtpWheel, s.wheelChance * rules::meanWheelPrize(r.wheel, 50), 1e-12);
    // The crazy respin's part: every small own win paid again when nothing multiplies it, only
    // the wins that stay within the limit once doubled, none once paid more than the limit.
    EXPECT_NEAR(s.rtpBase, s.rtpOwn + rules::respinMean(s, 1), 1e-12) << rules::machineName(m);
    EXPECT_EQ(rules::respinMean(s, r.crazyRespinMaxBets + 1), 0);
    if (r.feature == rules::ReelFeature::crazyRespin) {
      EXPECT_GT(rules::respinMean(s, 1), rules::respinMean(s, 2));
      EXPECT_GT(rules::respinMean(s, 2), 0);
    } else {
      EXPECT_EQ(s.rtpOwn, s.rtpBase);
    }
  }
}

}  // namespace

// Each combination that pays is paid by one line of the chart: the lines' chances add up to the
// hit frequency, and the pay they promise to the machine's own return.
TEST(Odds, LineChancesAddUpToTheHitFrequencyAndTheOwnReturn) {
  for (MachineId m : rules::allMachines) {
    const rules::MachineStats st = rules::machineStats(m);
    const std::vector<double> chances = rules::lineChances(m);
    const rules::PayChart chart = rules::payChart(m);
    ASSERT_EQ(chances.size(), chart.lines.size());
    double hits = 0, pay = 0;
    for (size_t i = 0; i < chances.size(); ++i) {
      hits += chances[i];
      pay += chances[i] * chart.lines[i].multiple;
    }
    EXPECT_NEAR(hits, st.hitFrequency, 1e-12) << rules::machineName(m);
    EXPECT_NEAR(pay, st.rtpOwn, 1e-12) << rules::machineName(m);
  }
}
