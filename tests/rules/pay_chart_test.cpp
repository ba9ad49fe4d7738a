// The pay chart read as a player reads it must pay exactly what evaluate() pays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "rules/machine_rules.h"

namespace {

using rules::CellOrder;
using rules::ChartCell;
using rules::MachineId;
using rules::PayChartLine;

// Checks that the pay chart, read line by line as a player would, gives the same pay as
// evaluate(). lineTakes() tries the cells of a line on three reel values through cellTakes(), and
// the PayChart tests run the half-step combinations of each machine through both sides. One test
// looks for the first line that fits and compares its pay, size and index. The other starts from
// the index evaluate() reports and demands that every line is reached. Matching uses
// Payout::compared, the values after the remap, not the raw stops.
bool cellTakes(const ChartCell& c, double v) {
  if (c.any) return true;
  return std::floor(v) == v && std::find(c.symbols.begin(), c.symbols.end(), v) != c.symbols.end();
}

// The chart's own reading of a line, written apart from the evaluator.
bool lineTakes(const PayChartLine& line, const std::array<double, 3>& v) {
  // Entry i names the reel whose value cell i is tried on. The array starts sorted, so
  // next_permutation walks all six assignments. Cells 0, 2|3, 2|3 in any order take 2-0-3 through
  // the assignment 1, 0, 2.
  std::array<int, 3> reelOfCell = {0, 1, 2};
  do {
    if (line.order == CellOrder::inOrder && reelOfCell != std::array<int, 3>{0, 1, 2}) continue;
    // continue still runs the loop condition, so the next assignment follows. With reel 3 held,
    // only 0, 1, 2 and 1, 0, 2 are left.
    if (line.order == CellOrder::reel3Fixed && reelOfCell[2] != 2) continue;
    bool all = true;
    for (int i = 0; i < 3; ++i) all = all && cellTakes(line.cells[i], v[reelOfCell[i]]);
    if (all) return true;
  } while (std::next_permutation(reelOfCell.begin(), reelOfCell.end()));
  return false;
}

class PayChart : public ::testing::TestWithParam<MachineId> {
 protected:
  std::vector<double> values() const {
    std::vector<double> v;
    for (double x = 0; x <= rules::machineRules(GetParam()).highestStop; x += 0.5) v.push_back(x);
    return v;
  }
};

TEST_P(PayChart, FirstMatchingLinePaysWhatEvaluatePays) {
  const auto chart = rules::payChart(GetParam());
  auto reel3 = values();
  reel3.push_back(-1);  // num3 after a prize wheel
  for (double a : values())
    for (double b : values())
      for (double c : reel3) {
        const auto p = rules::evaluate(GetParam(), a, b, c);
        // The order of the lines is part of the rule: later lines may fit too, but the first one
        // decides.
        const auto first =
            std::find_if(chart.lines.begin(), chart.lines.end(),
                         [&](const PayChartLine& l) { return lineTakes(l, p.compared); });
        const std::string at = rules::formatStopValue(a) + "-" + rules::formatStopValue(b) + "-" +
                               rules::formatStopValue(c);
        // With no fitting line only a pay of 0 is right, and first must not be dereferenced.
        if (first == chart.lines.end()) {
          ASSERT_EQ(p.multiple, 0) << at << " pays but no chart line shows it";
          continue;
        }
        ASSERT_EQ(first->multiple, p.multiple) << at;
        ASSERT_EQ(first->big, p.big) << at;
        ASSERT_EQ(first - chart.lines.begin(), p.line) << at;
      }
}

// Each line stands for at least one combination that it pays: none is hidden by an earlier one.
TEST_P(PayChart, EveryLinePaysOnACombinationItDescribes) {
  const auto chart = rules::payChart(GetParam());
  std::vector<bool> seen(chart.lines.size());
  for (double a : values())
    for (double b : values())
      for (double c : values()) {
        const auto p = rules::evaluate(GetParam(), a, b, c);
        // A negative line means that no row pays, and it must not be used as an index.
        if (p.line < 0) continue;
        const auto& line = chart.lines[p.line];
        ASSERT_TRUE(lineTakes(line, p.compared)) << "line " << p.line;
        ASSERT_EQ(line.multiple, p.multiple);
        seen[p.line] = true;
      }
  for (size_t i = 0; i < seen.size(); ++i) {
    std::string cells;
    for (const auto& cell : chart.lines[i].cells) cells += rules::cellToken(cell) + " ";
    // Not fatal, so one run names every line that is never reached.
    EXPECT_TRUE(seen[i]) << "line " << i << " (" << cells << "pays " << chart.lines[i].multiple
                         << ") never pays";
  }
}

// gtest builds the test names from these strings, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllMachines, PayChart, ::testing::ValuesIn(rules::allMachines),
                         [](const auto& p) { return std::string(rules::machineName(p.param)); });

TEST(PayChartText, TokensAndNotes) {
  const auto chart = rules::payChart(MachineId::gameEight);
  // Step 4b's group row: one 0 beside two of {2, 3}.
  const auto group = std::find_if(
      chart.lines.begin(), chart.lines.end(),
      [](const PayChartLine& l) { return l.multiple == 12 && l.cells[1].symbols.size() == 2; });
  ASSERT_NE(group, chart.lines.end());
  EXPECT_EQ(rules::cellToken(group->cells[0]), "0");
  EXPECT_EQ(rules::cellToken(group->cells[1]), "2|3");
  EXPECT_EQ(group->note, "any order");
  EXPECT_EQ(group->stepLabel, "one 0");

  const auto cherry = rules::payChart(MachineId::gameOne).lines.back();
  EXPECT_EQ(rules::cellToken(cherry.cells[0]), "3");
  EXPECT_EQ(rules::cellToken(cherry.cells[1]), "any");
  EXPECT_EQ(cherry.multiple, 1);

  EXPECT_EQ(chart.notes.front(), "a 7 on reel 1 or reel 2 counts as 2");
}

TEST(StopValueText, WholeAndHalfValues) {
  EXPECT_EQ(rules::formatStopValue(0), "0");
  EXPECT_EQ(rules::formatStopValue(0.5), "0.5");
  EXPECT_EQ(rules::formatStopValue(8.5), "8.5");
  EXPECT_EQ(rules::formatStopValue(7), "7");
  EXPECT_EQ(rules::formatStopValue(-1), "-1");
}

}  // namespace
