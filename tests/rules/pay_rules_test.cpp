// Pay evaluation of all twelve machines on the combinations their pay tables single out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "rules/machine_rules.h"

namespace {

using rules::evaluate;
using rules::MachineId;

// Pins evaluate() to known pays. The tests for the pay shapes list three reel values with the
// expected multiple and size, and expectPays() runs each list and names a failing row through
// describe(). Where machines share a shape, one table holds a column per machine and is turned
// into separate lists before the check. The EveryCombination tests add rules that need no fixed
// rows: they walk the half-step values up to the machine's highest stop and check the top prize,
// the big mark, the wheel stop, the remap and the order of reels.
enum class Size { small, big };

struct Case {
  // Reel values before any remap. Whole numbers can be symbols, halves are stops between two of
  // them.
  double r1, r2, r3;
  int multiple;
  // Rows that leave this out expect small, which also covers losses and machines without a win
  // size, where big stays false.
  Size size = Size::small;
};

std::string describe(MachineId id, const Case& c) {
  return std::string(rules::machineName(id)) + " " + rules::formatStopValue(c.r1) + "-" +
         rules::formatStopValue(c.r2) + "-" + rules::formatStopValue(c.r3);
}

// Uses EXPECT, so a wrong row does not hide the rows after it.
void expectPays(MachineId id, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const rules::Payout p = evaluate(id, c.r1, c.r2, c.r3);
    EXPECT_EQ(p.multiple, c.multiple) << describe(id, c);
    EXPECT_EQ(p.big, c.size == Size::big) << describe(id, c);
  }
}

constexpr Size big = Size::big;

// Symbol 1 shows how wilds multiply: 1-1-1 pays 25, one 0 makes it 75 and two make it 225. A 6
// doubles, so 0-6-1 pays 25 * 3 * 2 = 150. 7-7-7 is compared as 2-2-7 and pays 0, because reel 3
// keeps its 7. A half value completes nothing, as 0-0-0.5 shows.
TEST(TwoWildShape, GameEight) {
  expectPays(
      MachineId::gameEight,
      {
          {0, 0, 0, 70, big}, {1, 0, 0, 225, big}, {0, 1, 0, 225, big}, {0, 0, 1, 225, big},
          {6, 6, 6, 0},  // step 1 decides and has no row for 6
          {7, 7, 7, 0},       {7, 2, 2, 4},        {2, 2, 7, 0},        {0, 0, 7, 0},
          {7, 0, 0, 36},  // reel 1's 7 counts as 2
          {0, 6, 6, 30, big}, {6, 0, 0, 30, big},  {0, 6, 1, 150, big}, {0, 6, 7, 0},
          {0, 3, 3, 45},      {1, 1, 1, 25, big},  // the size follows the row, not the amount
          {0, 2, 3, 12},      {0, 2, 4, 3},        {0, 1, 3, 30},       {0, 1, 1, 75, big},
          {6, 2, 3, 8},       {6, 1, 1, 50, big},  {2, 3, 3, 4},        {1, 3, 3, 10},
          {2, 4, 5, 1},       {1, 2, 3, 0},        {0, 0, 0.5, 0},      {1.5, 1.5, 1.5, 0},
          {0, 6, 0.5, 0},
      });
}

// A 0 triples and a 7 doubles: 9-9-9 pays 10 and 0-7-9 pays 60. Mixes of 0 and 7 alone pay a flat
// 50. An 8 counts on reel 1, where 8-2-2 pays 4, but not on reel 3, where 0-0-8 pays 0.
TEST(TwoWildShape, GameFive) {
  expectPays(MachineId::gameFive,
             {
                 {7, 7, 7, 100, big}, {0, 0, 0, 80, big}, {0, 0, 7, 50, big}, {7, 0, 0, 50, big},
                 {0, 7, 7, 50, big},  {0, 0, 1, 360},     {1, 0, 0, 360},     {8, 8, 8, 0},
                 {8, 2, 2, 4},        {0, 0, 8, 0},       {0, 7, 8, 0},       {0, 7, 9, 60},
                 {7, 1, 3, 10},       {7, 2, 4, 2},       {1, 3, 6, 5},       {3, 6, 9, 5},
                 {9, 9, 9, 10},       {0, 1, 1, 120},     {1, 2, 3, 0},       {0, 0, 1.5, 0},
                 {7, 1, 1.5, 0},
             });
}

// A 0 multiplies by 5, while a 3 stands in without multiplying: 3-3-1 pays 40 like 1-1-1, 0-3-1
// pays 200 and 0-0-1 pays 40 * 5 * 5 = 1000. Wilds alone pay fixed prizes, the only big ones in
// this table.
TEST(TwoWildShape, GameNine) {
  expectPays(MachineId::gameNine, {
                                      {0, 0, 1, 1000},
                                      {0, 0, 3, 50, big},
                                      {0, 3, 3, 50, big},
                                      {3, 3, 3, 75, big},
                                      {3, 3, 1, 40},
                                      {1, 1, 1, 40},
                                      {0, 3, 1, 200},
                                      {3, 2, 4, 1},
                                      {3, 1, 6, 5},
                                      {0, 2, 6, 20},
                                      {2, 6, 6, 4},
                                      {1, 6, 6, 5},
                                      {1, 1, 6, 5},
                                      {7, 7, 7, 0},
                                      {7, 2, 2, 4},
                                      {0, 0, 7, 0},
                                      {0, 3, 0.5, 0},
                                  });
}

// gameThree and gameFour pay the same multiples and differ only in the big marks.
struct ThreeWildCase {
  double r1, r2, r3;
  int multiple;
  // Both are false as soon as a row holds a symbol other than 0, 3 or 7.
  bool bigOnThree, bigOnFour;
};

// The three wilds weigh differently: a 3 multiplies by 1, a 7 by 3 and a 0 by 5. From 40 for
// 1-1-1, 7-1-1 pays 120, 0-1-1 pays 200 and 0-7-1 pays 40 * 5 * 3 = 600.
TEST(ThreeWildShape, GameThreeAndGameFour) {
  const std::vector<ThreeWildCase> cases = {
      {0, 0, 1, 1000, false, false}, {0, 1, 0, 1000, false, false}, {1, 0, 0, 1000, false, false},
      {3, 3, 3, 50, true, false},    {0, 0, 0, 100, true, true},    {7, 7, 7, 80, true, true},
      {0, 7, 3, 50, true, false},    {3, 0, 7, 50, true, false},    {7, 3, 0, 50, true, false},
      {3, 3, 0, 50, true, true},     {3, 3, 7, 50, true, false},    {0, 0, 7, 50, true, true},
      {0, 0, 3, 50, true, false},    {7, 7, 0, 50, true, true},     {7, 7, 3, 50, true, false},
      {0, 7, 1, 600, false, false},  {0, 3, 1, 200, false, false},  {0, 1, 1, 200, false, false},
      {7, 3, 1, 120, false, false},  {7, 1, 1, 120, false, false},  {3, 1, 1, 40, false, false},
      {1, 1, 1, 40, false, false},   {8, 8, 8, 0, false, false},    {8, 2, 2, 4, false, false},
      {0, 0, 8, 0, false, false},    {0, 7, 8, 0, false, false},    {2, 6, 6, 4, false, false},
      {2, 2, 6, 4, false, false},    {1, 6, 6, 5, false, false},    {1, 1, 6, 5, false, false},
      {4, 5, 6, 1, false, false},    {1, 2, 4, 0, false, false},    {0, 2, 4, 5, false, false},
      {7, 2, 4, 3, false, false},    {3, 2, 4, 1, false, false},    {0, 0, 1.5, 0, false, false},
      {0, 7, 4.5, 0, false, false},
  };
  // Both lists take their multiples from the same row, so a pay that changes on one machine alone
  // fails here.
  std::vector<Case> three, four;
  for (const auto& c : cases) {
    three.push_back({c.r1, c.r2, c.r3, c.multiple, c.bigOnThree ? big : Size::small});
    four.push_back({c.r1, c.r2, c.r3, c.multiple, c.bigOnFour ? big : Size::small});
  }
  expectPays(MachineId::gameThree, three);
  expectPays(MachineId::gameFour, four);
}

// Columns gameOne, gameTwo, gameSeven, gameEleven.
struct Reel3Case {
  double r1, r2, r3;
  // The order must match the machines array in the test, which is indexed with the same number.
  std::array<int, 4> multiple;
  std::array<bool, 3> big;  // gameEleven has no win size
};

// A 6 on reel 3 multiplies by 50, 100, 10 and 12 on the four machines, a 0 by 1, 2, 3 and 3. From
// 25 for 1-1-1, gameTwo pays 25 * 2 * 100 = 5000 for 0-1-6 and gameEleven 25 * 3 * 12 = 900. On
// reels 1 and 2 the 6 is an ordinary symbol: gameOne compares 6-6-6 as 4-4-6 and pays 6 * 50 =
// 300.
TEST(Reel3MultiplierShape, AllFourMachines) {
  const std::vector<Reel3Case> cases = {
      {0, 0, 6, {80, 100, 120, 120}, {true, true, true}},
      {6, 0, 0, {6, 24, 54, 36}, {false, false, false}},  // reel 1's 6 counts as 4
      {0, 1, 6, {1250, 5000, 750, 900}, {true, true, true}},
      {1, 0, 6, {1250, 5000, 750, 900}, {true, true, true}},
      {1, 1, 6, {1250, 2500, 250, 300}, {true, true, true}},
      {6, 6, 6, {300, 600, 60, 48}, {false, false, false}},
      {7, 7, 6, {200, 400, 40, 24}, {false, false, false}},
      {7, 7, 7, {0, 0, 0, 0}, {false, false, false}},
      {0, 0, 7, {0, 0, 0, 0}, {false, false, false}},
      {1, 1, 7, {0, 0, 0, 0}, {false, false, false}},
      {0, 1, 2, {0, 0, 0, 0}, {false, false, false}},
      {1, 1, 1, {25, 25, 25, 25}, {true, false, true}},
      {0, 0, 1, {25, 100, 225, 225}, {true, false, true}},
      {3, 1.5, 4.5, {1, 1, 1, 1}, {false, false, false}},  // one cherry beside two half values
      {3, 3, 1, {2, 2, 2, 2}, {false, false, false}},
      {0, 3, 7, {2, 4, 6, 6}, {false, false, false}},
      {0, 3, 3, {3, 6, 9, 6}, {false, false, false}},
      {0, 3, 5, {2, 4, 6, 6}, {false, false, false}},
      {0, 1, 1, {25, 50, 75, 75}, {true, true, true}},
      {0, 0, 0, {50, 50, 50, 50}, {true, true, true}},
      {0, 6, 6, {300, 1200, 180, 144}, {false, false, false}},  // reel 2's 6 is a 4 beside the 0
      {0, 0.5, 6, {0, 0, 0, 0}, {false, false, false}},
  };
  const std::array<MachineId, 4> machines = {MachineId::gameOne, MachineId::gameTwo,
                                             MachineId::gameSeven, MachineId::gameEleven};
  // Each pass turns one column into a case list. The check m < 3 has to come before big is
  // indexed, because big has no fourth entry.
  for (int m = 0; m < 4; ++m) {
    std::vector<Case> v;
    v.reserve(cases.size());
    for (const auto& c : cases)
      v.push_back({c.r1, c.r2, c.r3, c.multiple[m], (m < 3 && c.big[m]) ? big : Size::small});
    expectPays(machines[m], v);
  }
}

// Three 8s pay 15, and 8 mixed with 1 pays 10. With 3 for a 0 and 12 for reel 3's 6, 0-8-6 pays 15
// * 3 * 12 = 540 and 1-8-6 pays 10 * 12 = 120.
TEST(Reel3MultiplierShape, GameElevenSymbolEight) {
  expectPays(MachineId::gameEleven, {
                                        {3, 3, 6, 36},
                                        {3, 5, 6, 24},
                                        {0, 2, 8, 3},
                                        {2, 8, 6, 24},
                                        {2, 2, 8, 2},
                                        {1, 8, 8, 10},
                                        {1, 1, 8, 10},
                                        {0, 1, 8, 30},
                                        {1, 8, 6, 120},
                                        {8, 8, 8, 15},
                                        {0, 8, 6, 540},
                                        {0, 0, 8, 135},
                                        {4, 5, 8, 1},
                                    });
}

// Each 0 beside a paying symbol multiplies by 7: 1-1-1 pays 30, 0-1-1 pays 210 and 0-0-1 pays 30 *
// 49 = 1470. A 5 pays on reel 1, where 5-0-0 gives 10 * 49 = 490, but 0-0-5 pays nothing.
TEST(JackpotWildShape, GameSix) {
  expectPays(MachineId::gameSix, {
                                     {0, 0, 6, 1715},
                                     {0, 0, 1, 1470, big},
                                     {0, 1, 1, 210, big},
                                     {0, 1, 6, 140},
                                     {0, 1, 2, 7},
                                     {0, 3, 3, 21},
                                     {0, 3, 4, 14},
                                     {3, 3, 1, 2},
                                     {3, 1.5, 4, 1},
                                     {1, 1, 6, 0},  // {1, 6} is a group only beside a 0
                                     {1, 1, 2, 1},
                                     {5, 5, 5, 0},
                                     {5, 2, 2, 10},
                                     {5, 0, 0, 490},
                                     {0, 0, 5, 0},
                                     {0, 0, 0, 100, big},
                                     {1, 1, 1, 30, big},
                                     {0, 3, 0.5, 14},
                                 });
}

// The factor for a 0 is 7 again, so 2-2-2 pays 3 and 0-2-2 pays 21. A 5 on reel 1 pays like a 1:
// 5-1-1 gives 6, and 5-0-0 gives 6 * 49 = 294.
TEST(JackpotWildShape, GameTen) {
  expectPays(MachineId::gameTen, {
                                     {0, 0, 4, 490},
                                     {0, 0, 0, 75, big},
                                     {0, 2, 5, 14},
                                     {0, 1, 3, 7},
                                     {2, 2, 2, 3},
                                     {2, 2, 1, 2},
                                     {1, 3, 4, 1},
                                     {5, 1, 1, 6},
                                     {5, 5, 5, 0},
                                     {5, 0, 0, 294},
                                     {1, 1, 1, 6},
                                     {0, 2, 2, 21},
                                 });
}

// Here mixes of 0 and 1 pay 50 whatever the split, and only 0-0-0 pays 100. No row expects big.
TEST(JackpotWildShape, GameTwelve) {
  expectPays(MachineId::gameTwelve,
             {
                 {0, 0, 0, 100},
                 {0, 0, 1, 50},
                 {0, 1, 1, 50},
                 {1, 1, 1, 50},
                 {0, 1, 6, 16},
                 {1, 1, 6, 15},
                 {0, 6, 6, 25},
                 {0, 0, 6, 25},
                 {0, 3, 3, 4},
                 {0, 3, 2, 2},
                 {7, 7, 7, 0},
                 {0, 0, 7, 0},
                 {7, 2, 2, 6},
                 {3, 2.5, 6, 1},
                 {3, 3, -1, 2},  // after a prize wheel num3 holds -1, which shows no symbol
                 {0, 0, -1, 0},
             });
}

// Properties every combination of stop values must keep.
class EveryCombination : public ::testing::TestWithParam<MachineId> {
 protected:
  std::vector<double> values() const {
    std::vector<double> v;
    for (double x = 0; x <= rules::machineRules(GetParam()).highestStop; x += 0.5) v.push_back(x);
    return v;
  }
};

TEST_P(EveryCombination, TopPrizeIsTheLargestMultiple) {
  // Read with at(), so a machine in allMachines without an entry here throws and fails its test.
  const std::map<MachineId, int> topPrize = {
      // clang-format off
      {MachineId::gameOne, 1250},  {MachineId::gameTwo, 5000},   {MachineId::gameThree, 1000},
      {MachineId::gameFour, 1000}, {MachineId::gameFive, 360},   {MachineId::gameSix, 1715},
      {MachineId::gameSeven, 750}, {MachineId::gameEight, 225},  {MachineId::gameNine, 1000},
      {MachineId::gameTen, 490},   {MachineId::gameEleven, 900}, {MachineId::gameTwelve, 100}};
  // clang-format on
  int best = 0;
  for (double a : values())
    for (double b : values())
      for (double c : values()) best = std::max(best, evaluate(GetParam(), a, b, c).multiple);
  // Equality checks both directions: nothing pays more, and some combination really reaches the
  // prize. On gameEight 1-0-0 is one that pays the 225.
  EXPECT_EQ(best, topPrize.at(GetParam()));
}

TEST_P(EveryCombination, NoWinIsNeverBigAndMachinesWithoutSizeNeverAre) {
  const bool hasSize = rules::machineRules(GetParam()).hasWinSize;
  for (double a : values())
    for (double b : values())
      for (double c : values()) {
        const auto p = evaluate(GetParam(), a, b, c);
        if (p.multiple == 0 || !hasSize) { ASSERT_FALSE(p.big) << a << "-" << b << "-" << c; }
      }
}

// Pay and size must agree for both values, so a line pays the same before and after the wheel
// leaves its -1 on reel 3.
TEST_P(EveryCombination, WheelStopOnReel3ShowsNoSymbol) {
  const double wheel = rules::machineRules(GetParam()).wheelStop;
  for (double a : values())
    for (double b : values()) {
      const auto onWheel = evaluate(GetParam(), a, b, wheel);
      const auto onNothing = evaluate(GetParam(), a, b, -1);
      ASSERT_EQ(onWheel.multiple, onNothing.multiple) << a << "-" << b;
      ASSERT_EQ(onWheel.big, onNothing.big) << a << "-" << b;
    }
}

TEST_P(EveryCombination, RemapTouchesReelsOneAndTwoOnly) {
  const auto& m = rules::machineRules(GetParam());
  // One call checks all three reels: a 7 on gameEight must come out as 2-2-7. A machine with an
  // empty remap list passes without a check.
  for (const rules::Remap& r : m.remap) {
    const auto p = evaluate(GetParam(), r.from, r.from, r.from);
    EXPECT_EQ(p.compared[0], r.to);
    EXPECT_EQ(p.compared[1], r.to);
    EXPECT_EQ(p.compared[2], r.from);
  }
}

// Once no value is one the remap replaces, a win does not depend on which reels its symbols
// stand on. (That leaves out every 6 of the reel-3 multiplier shape, where only reel 3's counts.)
TEST_P(EveryCombination, OrderOfReelsDoesNotMatterBesideTheRemap) {
  const auto& m = rules::machineRules(GetParam());
  auto remapped = [&](double v) {
    return std::any_of(m.remap.begin(), m.remap.end(),
                       [&](const rules::Remap& r) { return r.from == v; });
  };
  for (double a : values())
    for (double b : values())
      for (double c : values()) {
        // A remapped value means different things on different reels: on gameOne 6-0-0 pays 6 but
        // 0-0-6 pays 80.
        if (remapped(a) || remapped(b) || remapped(c)) continue;
        std::array<double, 3> v{a, b, c};
        // next_permutation returns false when it wraps round, so only a sorted start reaches every
        // distinct order. From 0-0-1 it goes on to 0-1-0 and 1-0-0.
        std::sort(v.begin(), v.end());
        const auto first = evaluate(GetParam(), v[0], v[1], v[2]);
        while (std::next_permutation(v.begin(), v.end())) {
          const auto p = evaluate(GetParam(), v[0], v[1], v[2]);
          ASSERT_EQ(p.multiple, first.multiple) << v[0] << "-" << v[1] << "-" << v[2];
          ASSERT_EQ(p.big, first.big) << v[0] << "-" << v[1] << "-" << v[2];
        }
      }
}

INSTANTIATE_TEST_SUITE_P(AllMachines, EveryCombination, ::testing::ValuesIn(rules::allMachines),
                         [](const auto& p) { return std::string(rules::machineName(p.param)); });

}  // namespace
