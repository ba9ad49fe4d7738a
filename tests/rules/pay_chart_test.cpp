// The pay chart read as a player reads it must pay exactly what evaluate() pays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "rules/machine_rules.h"

namespace {

using rules::CellOrder;
using rules::ChartCell;
using rules::MachineId;
using rules::PayChartLine;

// An "any" cell takes every value, half stops and the -1 of a finished prize wheel included. Other
// cells take only a whole value found among their symbols: with symbols 2 and 3, a 3 fits, while
// 2.5 and -1 do not.
bool cellTakes(const ChartCell& c, double v) {
  if (c.any) return true;
  return std::floor(v) == v && std::find(c.symbols.begin(), c.symbols.end(), v) != c.symbols.end();
}

// The chart's own reading of a line, written apart from the evaluator.
bool lineTakes(const PayChartLine& line, const std::array<double, 3>& v) {
  // Entry i is the reel that cell i reads, so {1, 0, 2} puts the first cell on reel 2 and the
  // second on reel 1. It must start in ascending order: next_permutation then goes through all six
  // arrangements before it returns false and ends the loop.
  std::array<int, 3> reelOfCell = {0, 1, 2};
  do {
    // In a do-while, continue jumps to the condition, so a rejected arrangement still moves on to
    // the next one. An inOrder line is left with {0, 1, 2} alone.
    if (line.order == CellOrder::inOrder && reelOfCell != std::array<int, 3>{0, 1, 2}) continue;
    // Two arrangements pass here, {0, 1, 2} and {1, 0, 2}: reels 1 and 2 may swap while the third
    // cell stays on reel 3. A line of another order tries all six.
    if (line.order == CellOrder::reel3Fixed && reelOfCell[2] != 2) continue;
    bool all = true;
    for (int i = 0; i < 3; ++i) all = all && cellTakes(line.cells[i], v[reelOfCell[i]]);
    if (all) return true;
  } while (std::next_permutation(reelOfCell.begin(), reelOfCell.end()));
  return false;
}

// The parameter is the machine under test, so each TEST_P below runs once per machine. The fixture
// shares its name with rules::PayChart, the chart type itself, but is unrelated to it.
class PayChart : public ::testing::TestWithParam<MachineId> {
 protected:
  // Every whole and half stop from 0 up to and including the machine's highest; a highest stop of
  // 8.5 gives 18 values. Steps of 0.5 are exact in binary, so the sum does not drift and the last
  // value is not lost to rounding.
  std::vector<double> values() const {
    std::vector<double> v;
    for (double x = 0; x <= rules::machineRules(GetParam()).highestStop; x += 0.5) v.push_back(x);
    return v;
  }
};

// Goes through every combination instead of a sample: 18 values a reel, and the extra -1 on reel
// 3, make 18 * 18 * 19 = 6156 spins. The ASSERTs leave the test at the first mismatch, so one
// wrong row does not print thousands of failures.
TEST_P(PayChart, FirstMatchingLinePaysWhatEvaluatePays) {
  const auto chart = rules::payChart(GetParam());
  auto reel3 = values();
  reel3.push_back(-1);  // num3 after a prize wheel
  for (double a : values())
    for (double b : values())
      for (double c : reel3) {
        const auto p = rules::evaluate(GetParam(), a, b, c);
        // The lines are matched against p.compared, the values evaluate() reports having compared,
        // not against the raw a, b and c. The search runs from the top because the first matching
        // line is the one that pays.
        const auto first =
            std::find_if(chart.lines.begin(), chart.lines.end(),
                         [&](const PayChartLine& l) { return lineTakes(l, p.compared); });
        const std::string at = rules::formatStopValue(a) + "-" + rules::formatStopValue(b) + "-" +
                               rules::formatStopValue(c);
        if (first == chart.lines.end()) {
          // No line matched, so the spin must pay nothing. The continue also keeps the checks
          // below from dereferencing end().
          ASSERT_EQ(p.multiple, 0) << at << " pays but no chart line shows it";
          continue;
        }
        ASSERT_EQ(first->multiple, p.multiple) << at;
        ASSERT_EQ(first->big, p.big) << at;
        // p.line is an index into chart.lines, so two rows with the same pay cannot stand in for
        // each other.
        ASSERT_EQ(first - chart.lines.begin(), p.line) << at;
      }
}

// Each line stands for at least one combination that it pays: none is hidden by an earlier one.
TEST_P(PayChart, EveryLinePaysOnACombinationItDescribes) {
  const auto chart = rules::payChart(GetParam());
  std::vector<bool> seen(chart.lines.size());
  // Reel 3 runs over the real stops only, without the -1: a line that could pay only after a prize
  // wheel would count as never paying.
  for (double a : values())
    for (double b : values())
      for (double c : values()) {
        const auto p = rules::evaluate(GetParam(), a, b, c);
        // A negative line means that no row paid; it has to be skipped before it is used as an
        // index.
        if (p.line < 0) continue;
        const auto& line = chart.lines[p.line];
        ASSERT_TRUE(lineTakes(line, p.compared)) << "line " << p.line;
        ASSERT_EQ(line.multiple, p.multiple);
        seen[p.line] = true;
      }
  for (size_t i = 0; i < seen.size(); ++i) {
    std::string cells;
    for (const auto& cell : chart.lines[i].cells) cells += rules::cellToken(cell) + " ";
    // EXPECT rather than ASSERT, so one run reports every hidden line of the machine, each with
    // its cells spelled out.
    EXPECT_TRUE(seen[i]) << "line " << i << " (" << cells << "pays " << chart.lines[i].multiple
                         << ") never pays";
  }
}

// The machine's name becomes the last part of the test's name. GoogleTest needs these to be unique
// and made of letters, digits or underscores, so a machine name with a space or a dash would break
// the suite.
INSTANTIATE_TEST_SUITE_P(AllMachines, PayChart, ::testing::ValuesIn(rules::allMachines),
                         [](const auto& p) { return std::string(rules::machineName(p.param)); });

TEST(PayChartText, TokensAndNotes) {
  const auto chart = rules::payChart(MachineId::gameEight);
  // Step 4b's group row: one 0 beside two of {2, 3}.
  const auto group = std::find_if(
      chart.lines.begin(), chart.lines.end(),
      [](const PayChartLine& l) { return l.multiple == 12 && l.cells[1].symbols.size() == 2; });
  // Must stop the test here, since the checks below dereference the iterator.
  ASSERT_NE(group, chart.lines.end());
  EXPECT_EQ(rules::cellToken(group->cells[0]), "0");
  EXPECT_EQ(rules::cellToken(group->cells[1]), "2|3");
  EXPECT_EQ(group->note, "any order");
  EXPECT_EQ(group->stepLabel, "One JACKPOT");

  // Held by value, so the line does not depend on how long the chart it came from lives. A row
  // this broad, one 3 beside anything, belongs at the end: higher up it would take combinations
  // from the rows below it.
  const auto cherry = rules::payChart(MachineId::gameOne).lines.back();
  EXPECT_EQ(rules::cellToken(cherry.cells[0]), "3");
  EXPECT_EQ(rules::cellToken(cherry.cells[1]), "any");
  EXPECT_EQ(cherry.multiple, 1);
}

// The chart's headings and notes as a player reads them: the symbols by what the reels show, never
// by their stop values, and no note at odds with a row.
TEST(PayChartText, HeadingsAndNotesInThePlayersWords) {
  const std::vector<std::string> reel3Multiplier = {"Three of a kind",
                                                    "Two JACKPOTs",
                                                    "One JACKPOT and a WILD MULTIPLIER on reel 3",
                                                    "One JACKPOT",
                                                    "A WILD MULTIPLIER on reel 3",
                                                    "No JACKPOT and no WILD MULTIPLIER on reel 3"};
  const std::vector<std::string> threeWild = {"Three of a kind",
                                              "Two JACKPOTs",
                                              "Two 3X WILDs",
                                              "Two WILDs",
                                              "One JACKPOT and one 3X WILD",
                                              "One JACKPOT and one WILD",
                                              "One JACKPOT",
                                              "One 3X WILD and one WILD",
                                              "One 3X WILD",
                                              "One WILD",
                                              "No JACKPOT, 3X WILD or WILD"};
  // Builds the seven headings of a machine with one kind of wild, the plural made by adding an s:
  // "2X WILD" gives "Two 2X WILDs" and "No JACKPOT or 2X WILD".
  const auto twoWild = [](const std::string& w) {
    return std::vector<std::string>{"Three of a kind",          "Two JACKPOTs", "Two " + w + "s",
                                    "One JACKPOT and one " + w, "One JACKPOT",  "One " + w,
                                    "No JACKPOT or " + w};
  };
  const std::vector<std::string> jackpotWild = {"Three of a kind", "Two JACKPOTs", "One JACKPOT",
                                                "No JACKPOT"};
  const std::string top = "Pays from the top: the first row that matches pays, times the bet.";
  const std::string bonusOnReel3 =
      "A BONUS on reel 3 turns the prize wheel once the spin's win is counted.";
  const std::string bonusIsBar = "On reel 1 or 2, a BONUS counts as a BAR.";
  const std::string multiplierIsBars = "On reel 1 or 2, a WILD MULTIPLIER counts as a double BAR.";
  const std::string cherry = "A cherry pays on its own, whatever the other reels show.";
  const std::vector<std::string> reel3Notes = {top, bonusIsBar, multiplierIsBars, bonusOnReel3,
                                               cherry};
  struct Case {
    MachineId id;
    std::vector<std::string> headings;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {MachineId::gameOne, reel3Multiplier, reel3Notes},
      {MachineId::gameTwo, reel3Multiplier, reel3Notes},
      {MachineId::gameThree, threeWild, {top, bonusIsBar, bonusOnReel3}},
      {MachineId::gameFour,
       threeWild,
       {top, bonusIsBar, bonusOnReel3,
        "A reel resting half a symbol off a JACKPOT, a WILD or a 3X WILD is nudged onto it before "
        "the win counts."}},
      {MachineId::gameFive,
       twoWild("2X WILD"),
       {top, "On reel 1 or 2, a BONUS counts as a lemon.", bonusOnReel3}},
      {MachineId::gameSix, jackpotWild, {top, bonusIsBar, bonusOnReel3, cherry}},
      {MachineId::gameSeven, reel3Multiplier, reel3Notes},
      {MachineId::gameEight, twoWild("2X WILD"), {top, bonusIsBar, bonusOnReel3}},
      {MachineId::gameNine, twoWild("WILD"), {top, bonusIsBar, bonusOnReel3}},
      {MachineId::gameTen,
       jackpotWild,
       {top, "On reel 1 or 2, a BONUS counts as a shell.", bonusOnReel3, cherry}},
      {MachineId::gameEleven, reel3Multiplier, reel3Notes},
      {MachineId::gameTwelve,
       jackpotWild,
       {top, bonusIsBar, bonusOnReel3, cherry,
        "A win of up to 4 bets brings a free crazy respin that pays it again."}},
  };
  // A machine added to allMachines without a row above fails here instead of going unchecked.
  ASSERT_EQ(std::size(cases), rules::allMachines.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(rules::machineName(c.id));
    const auto chart = rules::payChart(c.id);
    std::vector<std::string> headings;
    // Only neighbouring lines are merged: labels A, A, B give the headings A, B, but A, B, A stays
    // as three. A group split by another one therefore fails the comparison.
    for (const auto& line : chart.lines)
      if (headings.empty() || headings.back() != line.stepLabel) headings.push_back(line.stepLabel);
    EXPECT_EQ(headings, c.headings);
    EXPECT_EQ(chart.notes, c.notes);
  }
}

// Every symbol a machine's reels carry has a name of its own; past the strip, a number stays one.
TEST(PayChartText, EverySymbolHasAName) {
  for (MachineId id : rules::allMachines) {
    // The cast drops a half: a highest stop of 8.5 gives 8, as only whole stops have a symbol to
    // name.
    const int last = static_cast<int>(rules::machineRules(id).highestStop);
    std::vector<std::string> names;
    for (int k = 0; k <= last; ++k) {
      names.push_back(rules::symbolName(id, k));
      EXPECT_NE(names.back(), std::to_string(k)) << rules::machineName(id) << " symbol " << k;
    }
    // adjacent_find sees only neighbours, so equal names must first be sorted next to each other.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end())
        << rules::machineName(id) << ": two symbols share a name";
    EXPECT_EQ(rules::symbolName(id, last + 1), std::to_string(last + 1));
  }
  // Plurals that a plain added s would get wrong, then one that it gets right.
  EXPECT_EQ(rules::symbolNames(MachineId::gameOne, 3), "cherries");
  EXPECT_EQ(rules::symbolNames(MachineId::gameTen, 3), "starfish");
  EXPECT_EQ(rules::symbolNames(MachineId::gameEight, 6), "2X WILDs");
}

// Whole values print without a decimal point and halves with one digit; the minus sign stays. The
// failure messages of the chart tests above use this text, as in "0.5-7--1".
TEST(StopValueText, WholeAndHalfValues) {
  EXPECT_EQ(rules::formatStopValue(0), "0");
  EXPECT_EQ(rules::formatStopValue(0.5), "0.5");
  EXPECT_EQ(rules::formatStopValue(8.5), "8.5");
  EXPECT_EQ(rules::formatStopValue(7), "7");
  EXPECT_EQ(rules::formatStopValue(-1), "-1");
}

}  // namespace
