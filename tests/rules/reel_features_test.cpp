// gameFour's nudge, gameTwelve's crazy respin, the prize wheels and the diagnostic read-out.
#include <gtest/gtest.h>

#include <algorithm>

#include "rules/machine_rules.h"
#include "rules/machine_stats.h"

namespace {

using rules::MachineId;

// Covers what happens around the plain line pay. nudgeFor() describes a nudge from a half value,
// afterReelFeature() applies it on the machine that has it, and spinPay() adds the nudge and the
// respin to the pay of a spin. The remaining tests pin constant data: wheel sectors and their mean
// prize, the diagnostic names and text, and the sound and light settings of the reels.
TEST(Nudge, HalfValuesNextToZeroThreeAndSeven) {
  struct C {
    double from;
    rules::Nudge n;
  };
  // The half just below a symbol moves by -100 and the half just above it by 100. 8.5 belongs with
  // the first kind, since the values run in a circle and 0 follows it. The arrow fields depend on
  // the direction alone.
  const std::vector<C> nudged = {
      {8.5, {-100, 0, 1318, 180, 638}}, {0.5, {100, 0, 638, 0, 1318}},
      {2.5, {-100, 3, 1318, 180, 638}}, {3.5, {100, 3, 638, 0, 1318}},
      {6.5, {-100, 7, 1318, 180, 638}}, {7.5, {100, 7, 638, 0, 1318}},
  };
  for (const C& c : nudged) {
    const auto n = rules::nudgeFor(c.from);
    // An empty result has to end the test here, before n is dereferenced.
    ASSERT_TRUE(n) << c.from;
    EXPECT_EQ(n->move, c.n.move) << c.from;
    EXPECT_EQ(n->newValue, c.n.newValue) << c.from;
    EXPECT_EQ(n->arrowY, c.n.arrowY) << c.from;
    EXPECT_EQ(n->arrowRotation, c.n.arrowRotation) << c.from;
    EXPECT_EQ(n->arrowToY, c.n.arrowToY) << c.from;
  }
  // Whole values stay where they are, and so do halves without a 0, 3 or 7 next to them, such as
  // 1.5 between 1 and 2.
  for (double v : {0.0, 1.5, 3.0, 4.5, 5.5, 7.0, 8.0, 1.0}) EXPECT_FALSE(rules::nudgeFor(v)) << v;
}

TEST(Nudge, OnlyGameFourNudgesAndNeverOntoTheWheelStop) {
  EXPECT_EQ(rules::afterReelFeature(MachineId::gameFour, 2.5), 3);
  EXPECT_EQ(rules::afterReelFeature(MachineId::gameThree, 2.5), 2.5);
  const double wheel = rules::machineRules(MachineId::gameFour).wheelStop;
  // A stop on the wheel value must stay, and no other value may be moved onto it, so a nudge can
  // neither cancel nor cause a wheel.
  for (double v = 0; v <= 8.5; v += 0.5) {
    if (v == wheel) EXPECT_EQ(rules::afterReelFeature(MachineId::gameFour, v), wheel);
    else EXPECT_NE(rules::afterReelFeature(MachineId::gameFour, v), wheel) << v;
  }
}

// What one paid spin pays in all, reel features included.
TEST(SpinPay, NudgeAndCrazyRespin) {
  struct C {
    MachineId m;
    double r1, r2, r3;
    int pays;
  };
  // On gameTwelve a small win is paid a second time: 0-0-3 pays 4 + 4 = 8, while 0-0-2 pays its 6
  // once.
  const std::vector<C> cases = {
      {MachineId::gameFour, 2.5, 0, 7.5, 50},     // nudged to 3-0-7
      {MachineId::gameFour, 8.5, 8.5, 8.5, 100},  // nudged to 0-0-0
      {MachineId::gameFour, 1.5, 4.5, 5.5, 0},
      {MachineId::gameThree, 2.5, 0, 7.5, 0},  // no nudge elsewhere
      {MachineId::gameTwelve, 3, 2.5, 6, 2},   // 1, and 1 again on the respin
      {MachineId::gameTwelve, 0, 3, 2, 4},
      {MachineId::gameTwelve, 0, 0, 3, 8},  // 4 bets is still a small win
      {MachineId::gameTwelve, 0, 0, 2, 6},  // 6 bets is not
      {MachineId::gameTwelve, 3, 3, 7, 2},  // the wheel goes first: no respin
      {MachineId::gameTwelve, 1, 2, 4, 0},
      {MachineId::gameSix, 3, 3, 1, 2},  // no respin elsewhere
  };
  for (const C& c : cases)
    EXPECT_EQ(rules::spinPay(c.m, c.r1, c.r2, c.r3), c.pays)
        << rules::machineName(c.m) << " " << c.r1 << "-" << c.r2 << "-" << c.r3;
}

TEST(PrizeWheels, SectorsAndMeanPrize) {
  const auto& inMachine = rules::wheelSectors(rules::WheelKind::inMachine);
  const auto& separate = rules::wheelSectors(rules::WheelKind::separateScreen);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(inMachine[i].finalAngle, 30 * i);
    EXPECT_EQ(separate[i].finalAngle, 30 * i + 17);
    EXPECT_EQ(inMachine[i].jackpot, i == 4);
    EXPECT_FALSE(separate[i].jackpot);
  }
  EXPECT_EQ(inMachine[8].prizeBets, 40);
  EXPECT_EQ(separate[0].prizeBets, 5);
  // Raising the jackpot argument from 50 to 70 raises the sum by 20, so it counts for one sector
  // and the other eleven add up to 200.
  EXPECT_DOUBLE_EQ(rules::meanWheelPrize(rules::WheelKind::inMachine, 50), 250.0 / 12);
  EXPECT_DOUBLE_EQ(rules::meanWheelPrize(rules::WheelKind::inMachine, 70), 270.0 / 12);
  EXPECT_DOUBLE_EQ(rules::meanWheelPrize(rules::WheelKind::separateScreen, 50), 215.0 / 12);
  EXPECT_EQ(rules::machineRules(MachineId::gameTen).wheel, rules::WheelKind::inMachine);
  EXPECT_EQ(rules::machineRules(MachineId::gameEleven).wheel, rules::WheelKind::separateScreen);
}

TEST(Diagnostic, NamesPerMachine) {
  struct C {
    MachineId m;
    double v;
    std::string_view name;
  };
  // Names depend on the machine: 6 is spinWheel on gameTwo but double on gameTwelve. Half values,
  // -1 and a machine that writes no diagnostic give an empty name.
  const std::vector<C> cases = {
      {MachineId::gameTwo, 0, "jackpot"},
      {MachineId::gameTwo, 1, "red7"},
      // clang-format off
      {MachineId::gameTwo, 2, "1bar"},    {MachineId::gameTwo, 3, "cherry"},
      {MachineId::gameTwo, 4, "2bar"},    {MachineId::gameTwo, 5, "3bar"},
      // clang-format on
      {MachineId::gameTwo, 6, "spinWheel"},
      {MachineId::gameTwo, 7, ""},
      {MachineId::gameTwo, 2.5, ""},
      {MachineId::gameSix, 6, "spinWheel"},
      {MachineId::gameTwelve, 6, "double"},
      {MachineId::gameTwelve, 7, "spinWheel"},
      {MachineId::gameTwelve, -1, ""},
      {MachineId::gameOne, 0, ""},
  };
  for (const C& c : cases)
    EXPECT_EQ(rules::diagnosticName(c.m, c.v), c.name) << rules::machineName(c.m) << " " << c.v;
  for (MachineId m : rules::allMachines)
    EXPECT_EQ(rules::writesDiagnostic(m),
              m == MachineId::gameTwo || m == MachineId::gameSix || m == MachineId::gameTwelve);
  // The second argument is printed as winRandom and the third as overall, the reverse of their
  // order in the text. The spaces are part of the expected output.
  EXPECT_EQ(rules::diagnosticText(MachineId::gameSix, 2, 14, 3),
            "overall: 14\n winRandom :2\n selected: cherry");
  EXPECT_EQ(rules::diagnosticText(MachineId::gameTwelve, 100, 0, 0.5),
            "overall: 0\n winRandom :100\n selected: ");
}

TEST(ReelConstants, SpinSoundCutAndLights) {
  for (MachineId m : rules::allMachines) {
    const bool kept = m == MachineId::gameOne || m == MachineId::gameTwo || m == MachineId::gameSix;
    EXPECT_EQ(rules::machineRules(m).reels.cutSpinSound, !kept) << rules::machineName(m);
  }
  const auto& eight = rules::machineRules(MachineId::gameEight).reels;
  auto lit = [&](int reel, double v) {
    // Reels are counted from 1 here, but the lists are indexed from 0.
    const auto& l = eight.litSymbols[reel - 1];
    return std::find(l.begin(), l.end(), v) != l.end();
  };
  // Each reel has its own list: gameEight lights a 6 on reel 3 and not on the other two.
  EXPECT_TRUE(lit(3, 6));
  EXPECT_FALSE(lit(1, 6));
  EXPECT_FALSE(lit(2, 6));
  EXPECT_TRUE(lit(1, 0));
}

}  // namespace
