// Jackpot-wild shape: 0 is the only wild, the cherry pays on its own, and one or two groups pay in
// any mix. Steps, first match decides:
//   1. three of a kind: the triple value;
//   2. two 0s: the remaining reel (its triple value times the two-0 factor, as tabled);
//   3. one 0: the other two reels — pairs, then groups, then one cherry among them;
//   4. no 0: all three from a group, then two cherries, then one cherry.
// gameTwelve's 0 only stands in (factor 1). Multiples are held as tabled.
#include <map>

#include "rules/pay_shapes.h"

namespace rules::shapes {

std::vector<PayStep> jackpotWildSteps(const JackpotWild& c) {
  const int J = c.jackpot, C = c.cherry;
  std::vector<PayStep> steps;
  steps.push_back(allEqualStep(c.triples));

  PayStep two{PayStep::Kind::pattern, anyOrder(sym(J), sym(J), any), "two " + many(J), {}};
  for (const SymbolPay& x : c.twoZeros)
    two.rows.push_back({anyOrder(sym(J), sym(J), sym(x.symbol)), x.multiple, x.big});
  steps.push_back(std::move(two));

  steps.push_back(oneZeroStep(c.zeroOnly, J, C));

  steps.push_back(cherryStep("no " + one(J), c.plainGroups, c.twoCherries, c.oneCherry, C));
  return steps;
}

// NOLINTNEXTLINE(readability-function-size): a table of rows, one per pay step, for each machine; split, it reads no better.
const JackpotWild& jackpotWildTable(MachineId id) {
  static const std::map<MachineId, JackpotWild> tables = {
      {MachineId::gameSix,
       {.jackpot = 0,
        .cherry = 3,
        .triples = {{.symbol = 0, .multiple = 100, .big = true},
                    {.symbol = 1, .multiple = 30, .big = true},
                    {.symbol = 6, .multiple = 35},
                    {.symbol = 4, .multiple = 20},
                    {.symbol = 2, .multiple = 10},
                    {.symbol = 3, .multiple = 3}},
        .twoZeros = {{.symbol = 1, .multiple = 1470, .big = true},
                     {.symbol = 6, .multiple = 1715},
                     {.symbol = 4, .multiple = 980},
                     {.symbol = 2, .multiple = 490},
                     {.symbol = 3, .multiple = 147}},
        .zeroOnly = {.pairs = {{.symbol = 1, .multiple = 210, .big = true},
                               {.symbol = 6, .multiple = 245},
                               {.symbol = 4, .multiple = 140},
                               {.symbol = 2, .multiple = 70},
                               {.symbol = 3, .multiple = 21}},
                     .groups = {{.group = cellOf({1, 6}), .multiple = 140},
                                {.group = cellOf({1, 2, 4}), .multiple = 7}},
                     .cherry = {.symbol = 3, .multiple = 14}},
        .plainGroups = {{.group = cellOf({1, 2, 4}),
                         .multiple = 1}},  // {1, 6} pays only beside a 0
        .twoCherries = 2,
        .oneCherry = 1}},
      {MachineId::gameTen,
       {.jackpot = 0,
        .cherry = 2,
        .triples = {{.symbol = 0, .multiple = 75, .big = true},
                    {.symbol = 1, .multiple = 6},
                    {.symbol = 4, .multiple = 10},
                    {.symbol = 2, .multiple = 3},
                    {.symbol = 3, .multiple = 8}},
        .twoZeros = {{.symbol = 1, .multiple = 294},
                     {.symbol = 4, .multiple = 490},
                     {.symbol = 2, .multiple = 147},
                     {.symbol = 3, .multiple = 392}},
        .zeroOnly = {.pairs = {{.symbol = 1, .multiple = 42},
                               {.symbol = 4, .multiple = 70},
                               {.symbol = 2, .multiple = 21},
                               {.symbol = 3, .multiple = 56}},
                     .groups = {{.group = cellOf({1, 3, 4}), .multiple = 7}},
                     .cherry = {.symbol = 2, .multiple = 14}},
        .plainGroups = {{.group = cellOf({1, 3, 4}), .multiple = 1}},
        .twoCherries = 2,
        .oneCherry = 1}},
      // No win size: no row is marked.
      {MachineId::gameTwelve,
       {.jackpot = 0,
        .cherry = 3,
        .triples = {{.symbol = 0, .multiple = 100},
                    {.symbol = 1, .multiple = 50},
                    {.symbol = 6, .multiple = 25},
                    {.symbol = 4, .multiple = 8},
                    {.symbol = 2, .multiple = 6},
                    {.symbol = 5, .multiple = 10},
                    {.symbol = 3, .multiple = 4}},
        .twoZeros = {{.symbol = 1, .multiple = 50},
                     {.symbol = 6, .multiple = 25},
                     {.symbol = 4, .multiple = 8},
                     {.symbol = 2, .multiple = 6},
                     {.symbol = 5, .multiple = 10},
                     {.symbol = 3, .multiple = 4}},
        .zeroOnly = {.pairs = {{.symbol = 1, .multiple = 50},
                               {.symbol = 6, .multiple = 25},
                               {.symbol = 4, .multiple = 8},
                               {.symbol = 2, .multiple = 6},
                               {.symbol = 5, .multiple = 10},
                               {.symbol = 3, .multiple = 4}},
                     .groups = {{.group = cellOf({1, 6}), .multiple = 16},
                                {.group = cellOf({2, 4, 5}), .multiple = 1}},
                     .cherry = {.symbol = 3, .multiple = 2}},
        .plainGroups = {{.group = cellOf({1, 6}), .multiple = 15},
                        {.group = cellOf({2, 4, 5}), .multiple = 1}},
        .twoCherries = 2,
        .oneCherry = 1}},
  };
  return tables.at(id);
}

}  // namespace rules::shapes
