// The stop draw with scripted uniform values: which draws a stop takes, in which order, and what
// the band rows and base ranges give.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "rules/machine_rules.h"
#include "rules/machine_stats.h"

namespace {

using rules::MachineId;

// Hands out the queued values and counts what was taken; running dry is a test failure.
class Script {
 public:
  explicit Script(std::vector<double> values) : values_(values.begin(), values.end()) {}
  // The closure keeps a pointer to this Script, so the Script must outlive the draw that uses it.
  // The count goes up before the empty check, so a request past the end is counted too; it gets
  // 0.0, which lets the draw finish after the failure is recorded.
  std::function<double()> source() {
    return [this] {
      ++taken_;
      if (values_.empty()) {
        ADD_FAILURE() << "the draw asked for more uniform values than scripted";
        return 0.0;
      }
      const double v = values_.front();
      values_.pop_front();
      return v;
    };
  }
  int taken() const { return taken_; }
  // Zero here after a draw, with no failure from the source, means the draw took exactly the
  // scripted number of values.
  size_t left() const { return values_.size(); }

 private:
  std::deque<double> values_;
  int taken_ = 0;
};

// A value halfway between two steps goes to the upper one: 0.25 is half of step 0.5 and gives 0.5,
// while 0.2499 gives 0. The 12.5 case tells this apart from rounding halves to even, which would
// give 12.
TEST(RoundToNearest, HalvesGoUpward) {
  struct C {
    double step, value, expected;
  };
  for (const C& c : std::vector<C>{{0.5, 0.25, 0.5},
                                   {0.5, 0.2499, 0},
                                   {0.5, 0.75, 1},
                                   {0.5, 3.4, 3.5},
                                   {1, 12.5, 13},
                                   {1, 12.4999, 12},
                                   {1, 0, 0}})
    EXPECT_DOUBLE_EQ(rules::roundToNearest(c.step, c.value), c.expected)
        << c.step << " " << c.value;
}

// The result is u x 100 rounded to a whole number, halves up: 0.125 gives 12.5 and so 13. Although
// u stays below 1, 100 can be reached, since 0.999 gives 99.9; band rows therefore have to cover 0
// to 100 inclusive.
TEST(DrawPerSpin, ScalesToWholeNumbersUpTo100) {
  struct C {
    double u, expected;
  };
  for (const C& c : std::vector<C>{{0, 0}, {0.0049, 0}, {0.125, 13}, {0.5, 50}, {0.999, 100}})
    EXPECT_EQ(rules::drawPerSpin(c.u), c.expected) << c.u;
}

// How many uniform values one stop takes.
TEST(StopDraw, TakesItsUniformValuesOnlyWhenNeeded) {
  struct C {
    MachineId m;
    int reel;
    double odd, win;
    int taken;
  };
  const std::vector<C> cases = {
      {MachineId::gameEight, 1, 50, 50, 2},  // range choice, then the base draw
      {MachineId::gameSeven, 3, 2, 0, 2},    // forced: both are still drawn
      {MachineId::gameNine, 3, 2, 0, 1},
      {MachineId::gameOne, 3, 7, 14, 2},  // base draw, then the even-chance choice
      {MachineId::gameOne, 3, 5, 0, 2},
      {MachineId::gameTwo, 3, 9, 14, 2},
      {MachineId::gameOne, 3, 7, 15, 1},   // not forced: no choice made
      {MachineId::gameOne, 3, 10, 14, 1},  // another row: no choice made
      {MachineId::gameOne, 3, 4, 14, 1},
      {MachineId::gameOne, 1, 7, 14, 1},  // reels 1 and 2 are given 0 outright
  };
  for (const C& c : cases) {
    // Three values are one more than the largest expected count, so a draw that takes too many
    // shows up as a wrong count and not as a script that ran dry.
    Script s({0.5, 0.5, 0.5});
    rules::drawStop(c.m, c.reel, c.odd, c.win, s.source());
    EXPECT_EQ(s.taken(), c.taken) << rules::machineName(c.m) << " reel " << c.reel << " odd "
                                  << c.odd << " win " << c.win;
  }
}

struct StopCase {
  MachineId m;
  int reel;
  double odd, win;
  // Listed in the order the draw takes them: the range choice of gameSeven and gameEight comes
  // before the base draw, the zero-or-six choice of gameOne and gameTwo after it.
  std::vector<double> uniforms;
  double expected;
};

// Exact comparison works because the expected stops are whole or half numbers, which a double
// holds without error. The check on unread values catches a draw that skips one it should take,
// even when the stop itself comes out right.
void expectStops(const std::vector<StopCase>& cases) {
  for (const StopCase& c : cases) {
    Script s(c.uniforms);
    EXPECT_EQ(rules::drawStop(c.m, c.reel, c.odd, c.win, s.source()), c.expected)
        << rules::machineName(c.m) << " reel " << c.reel << " odd " << c.odd << " win " << c.win;
    EXPECT_EQ(s.left(), 0u) << rules::machineName(c.m) << " left values unread";
  }
}

// The same uniform values are used on both sides of the limit, so a changed result comes from win
// alone: 15 keeps the base draw, 14 replaces it with the band row's value.
TEST(StopDraw, ForcedOnlyBelowFifteen) {
  // Base draw 0.3 x 7 = 2.1 rounds to 2; gameEight's u 0.5 picks the narrow range: 0.3 x 5 = 1.5.
  expectStops({
      {MachineId::gameEight, 1, 2, 15, {0.5, 0.3}, 1.5},
      {MachineId::gameEight, 3, 2, 15, {0.5, 0.3}, 1.5},
      {MachineId::gameEight, 1, 2, 14, {0.5, 0.3}, 3},
      {MachineId::gameEight, 3, 2, 14, {0.5, 0.3}, 7},  // the wheel stop
      {MachineId::gameEight, 3, 2, 0, {0.5, 0.3}, 7},
      {MachineId::gameEight, 3, 2, 100, {0.5, 0.3}, 1.5},
      {MachineId::gameNine, 1, 50, 15, {0.3}, 2},
      {MachineId::gameNine, 1, 50, 14, {0.3}, 4},
  });
}

TEST(StopDraw, BandRowsAndTheirEdges) {
  const double half = 0.5;  // base draw v = 0.5: 3.5 on top 7, 4 on top 8, 2.5 on gameEight's top 5
  // Win 0 forces all of these, so odd selects the row. Neighbouring odds pin the inclusive edges:
  // on gameOne 99 gives the fixed 3, while 100 falls in the next row and gives 3.5, the base draw.
  expectStops({
      {MachineId::gameEight, 1, 8, 0, {0.5, half}, 0},
      {MachineId::gameEight, 3, 8, 0, {0.5, half}, 6},
      {MachineId::gameOne, 1, 3, 0, {half}, 3.5},  // keeps its base draw, half value and all
      {MachineId::gameOne, 3, 3, 0, {half}, 7},
      {MachineId::gameOne, 1, 0, 0, {half}, 3.5},
      {MachineId::gameOne, 3, 4, 0, {half}, 7},
      {MachineId::gameOne, 1, 100, 0, {half}, 3.5},
      {MachineId::gameOne, 3, 100, 0, {half}, 3.5},
      {MachineId::gameOne, 1, 99, 0, {half}, 3},
      {MachineId::gameOne, 3, 99, 0, {half}, 3},
      {MachineId::gameOne, 1, 9, 0, {half}, 0},
      {MachineId::gameOne, 1, 10, 0, {half}, 1},
      {MachineId::gameNine, 1, 8, 0, {half}, 2},
      {MachineId::gameNine, 3, 8, 0, {half}, 2},
      {MachineId::gameThree, 1, 8, 0, {half}, 7},
      {MachineId::gameThree, 3, 8, 0, {half}, 7},
      {MachineId::gameThree, 1, 0, 0, {half}, 2},
      {MachineId::gameThree, 3, 3, 0, {half}, 8},
      {MachineId::gameThree, 3, 4, 0, {half}, 0},
      {MachineId::gameThree, 3, 100, 0, {half}, 2},
      {MachineId::gameFive, 1, 27, 0, {half}, 6},
      {MachineId::gameFive, 1, 28, 0, {half}, 9},  // gameFive's own row
      {MachineId::gameFive, 3, 39, 0, {half}, 9},
      {MachineId::gameFive, 3, 40, 0, {half}, 4},
      {MachineId::gameFour, 1, 28, 0, {half}, 2},
      {MachineId::gameSix, 3, 0, 0, {half}, 5},
      {MachineId::gameSix, 1, 0, 0, {half}, 3},
      {MachineId::gameSix, 3, 100, 0, {half}, 3},
      {MachineId::gameTen, 1, 9, 0, {half}, 3},
      {MachineId::gameTen, 3, 3, 0, {half}, 5},
      {MachineId::gameEleven, 3, 99, 0, {half}, 3},
      {MachineId::gameEleven, 3, 100, 0, {half}, 4},
      {MachineId::gameEleven, 1, 17, 0, {half}, 8},
      {MachineId::gameEleven, 1, 3, 0, {half}, 4},
      {MachineId::gameTwelve, 1, 0, 0, {half}, 3.5},
      {MachineId::gameTwelve, 3, 0, 0, {half}, 7},
      {MachineId::gameTwelve, 3, 7, 0, {half}, 6},
      {MachineId::gameTwelve, 3, 100, 0, {half}, 3.5},
  });
}

// The base draw 0.2 x 7 = 1.4 rounds to 1.5 and is then discarded. The second value decides: below
// 0.5 gives 0, from 0.5 on gives 6. Were the two values read in the other order, 0.2 would choose
// 0 in the cases that expect 6.
TEST(StopDraw, GameOneAndTwoReel3ChoosesZeroOrSix) {
  for (MachineId m : {MachineId::gameOne, MachineId::gameTwo})
    expectStops({
        {m, 3, 7, 14, {0.2, 0.0}, 0},
        {m, 3, 7, 14, {0.2, 0.4999}, 0},
        {m, 3, 7, 14, {0.2, 0.5}, 6},
        {m, 3, 5, 14, {0.2, 0.99}, 6},
        {m, 1, 7, 14, {0.2}, 0},
        {m, 2, 9, 14, {0.2}, 0},
    });
}

TEST(StopDraw, BaseTopRanges) {
  const double top = 0.9999;  // v just below 1 reaches the base top
  // Odd 50 with win 50 is not forced, so the base draw comes through unchanged: 0.9999 x 8.5 =
  // 8.49915 rounds to 8.5. The range split compares the unrounded product, as 0.8999 gives 89.99
  // and still takes the narrow range.
  expectStops({
      {MachineId::gameOne, 1, 50, 50, {top}, 7},
      {MachineId::gameThree, 1, 50, 50, {top}, 8},
      {MachineId::gameFour, 1, 50, 50, {top}, 8.5},
      {MachineId::gameFive, 1, 50, 50, {top}, 9},
      {MachineId::gameSix, 1, 50, 50, {top}, 6},
      {MachineId::gameNine, 1, 50, 50, {top}, 7},
      {MachineId::gameTen, 1, 50, 50, {top}, 5},
      {MachineId::gameEleven, 1, 50, 50, {top}, 8},
      {MachineId::gameTwelve, 1, 50, 50, {top}, 7},
      {MachineId::gameTen, 1, 50, 50, {0.0}, 0},
      {MachineId::gameSeven, 1, 50, 50, {0.8999, top}, 5},  // u x 100 below 90: narrow range
      {MachineId::gameSeven, 1, 50, 50, {0.9, top}, 7},
      {MachineId::gameEight, 3, 50, 50, {0.0, top}, 5},
      {MachineId::gameEight, 3, 50, 50, {0.95, top}, 7},
      {MachineId::gameEight, 3, 50, 50, {0.95, 0.4}, 3},  // 0.4 x 7 = 2.8 rounds to 3
  });
}

// Walks every sequence of uniform values from a grid fine enough to hit each rounding band of
// the draw in its exact share, and checks the outcome odds against the exact distribution.
class GridWalk {
 public:
  GridWalk(MachineId m, int reel, int odd, int win, int grid)
      : m_(m), reel_(reel), odd_(odd), win_(win), grid_(grid) {}

  // Results add up in odds_, so call this once per object; a second call would double the weights.
  std::map<double, double> odds() {
    walk({}, 1.0);
    return odds_;
  }

 private:
  // Thrown out of the uniform source when the prefix is used up. It unwinds the draw, which tells
  // the walk that this path needs another value without knowing beforehand how many a stop takes.
  struct NeedMore {};
  // Replays the draw from its start with the given prefix. If that is enough, the outcome gets the
  // path's weight; if not, the walk branches into grid_ longer prefixes that share the weight
  // equally. With grid 28, a stop that takes two values ends in 784 paths of 1/784. This needs a
  // draw that depends on nothing but its arguments and the uniform values.
  void walk(std::vector<double> prefix, double weight) {
    size_t next = 0;
    try {
      const double v = rules::drawStop(m_, reel_, odd_, win_, [&] {
        if (next == prefix.size()) throw NeedMore{};
        return prefix[next++];
      });
      odds_[v] += weight;
    } catch (const NeedMore&) {
      for (int i = 0; i < grid_; ++i) {
        auto longer = prefix;
        // Cell midpoints stay off the rounding edges, which lie on cell borders. With top 7 and
        // grid 28, stop 0 covers v below 1/28, one cell, and stop 0.5 covers 1/28 to 3/28, two
        // cells. A grid that doesn't fit the edges would give wrong shares.
        longer.push_back((i + 0.5) / grid_);
        walk(longer, weight / grid_);
      }
    }
  }
  MachineId m_;
  int reel_, odd_, win_, grid_;
  std::map<double, double> odds_;
};

TEST(StopDraw, AgreesWithTheExactDistributionOfEveryRow) {
  // Rounding bands are 1 / (4 top) wide; 140 covers tops 5 and 7 and the 90 % split, 34 covers 8.5.
  const std::map<MachineId, int> grid = {// clang-format off
      {MachineId::gameOne, 28},  {MachineId::gameTwo, 28},   {MachineId::gameThree, 32},
      {MachineId::gameFour, 34}, {MachineId::gameFive, 36},  {MachineId::gameSix, 24},
                                         // clang-format on
                                         {MachineId::gameSeven, 140},
                                         {MachineId::gameEight, 140},
                                         {MachineId::gameNine, 28},
                                         {MachineId::gameTen, 20},
                                         {MachineId::gameEleven, 32},
                                         {MachineId::gameTwelve, 28}};
  for (MachineId m : rules::allMachines) {
    std::vector<int> odds = {50};  // stands for the spins that are not forced
    // The first odd of a band stands for its whole row.
    for (const rules::Band& b : rules::machineRules(m).bands) odds.push_back(b.from);
    for (size_t i = 0; i < odds.size(); ++i) {
      // 15 is the smallest win that is not forced and 14 the largest that is, so the walk also
      // checks both sides of that limit.
      const int win = i == 0 ? 15 : 14;
      for (int reel = 1; reel <= 3; ++reel) {
        const auto walked = GridWalk(m, reel, odds[i], win, grid.at(m)).odds();
        const auto exact = rules::stopDistribution(m, reel, odds[i], win);
        // Equal sizes, together with finding each exact value below, mean that the two sets of
        // outcomes match. A missing value is compared as -1, which no probability can equal; the
        // tolerance absorbs the error of summing many small weights.
        ASSERT_EQ(walked.size(), exact.size()) << rules::machineName(m) << " odd " << odds[i];
        for (const auto& [value, p] : exact)
          EXPECT_NEAR(walked.count(value) ? walked.at(value) : -1, p, 1e-12)
              << rules::machineName(m) << " reel " << reel << " odd " << odds[i] << " value "
              << value;
      }
    }
  }
}

TEST(BandTables, CoverZeroTo100AndGiveReel3TheWheelStopFirst) {
  for (MachineId m : rules::allMachines) {
    const auto& r = rules::machineRules(m);
    // The next band must begin right after the last one ends, so a gap or an overlap fails at the
    // band where it occurs. Ending at 101 means the last band includes 100.
    int expectFrom = 0;
    for (const rules::Band& b : r.bands) {
      EXPECT_EQ(b.from, expectFrom) << rules::machineName(m);
      EXPECT_LE(b.from, b.to) << rules::machineName(m);
      expectFrom = b.to + 1;
    }
    EXPECT_EQ(expectFrom, 101) << rules::machineName(m);
    // Asserted before the value is compared, because a row that keeps the base draw has no fixed
    // stop to compare with wheelStop.
    ASSERT_EQ(r.bands.front().reel3.kind, rules::BandValue::Kind::fixed);
    EXPECT_EQ(r.bands.front().reel3.value, r.wheelStop) << rules::machineName(m);
  }
}

}  // namespace
