// Two-wild shape: wild A (the jackpot symbol 0) and wild B stand in for the ordinary symbols, each
// pairing of wilds with its own factor on the triple values. Steps, first match decides:
//   1. three of a kind: the triple value;
//   2. two A: the remaining reel — B pays the flat pay, an ordinary X pays triple(X) x two-A factor;
//   3. two B: the remaining reel — A pays the flat pay, X pays triple(X) x two-B factor;
//   4a. one A and one B: the remaining reel X pays triple(X) x the A-and-B factor;
//   4b. one A: the other two reels — pairs of X, then the groups, times the one-A factor;
//   5. one B: the same with the one-B factor;
//   6. no wild: all three from a group pays the group's worth.
// Every row names a symbol on each reel, so a half value anywhere pays nothing.
#include <algorithm>
#include <map>

#include "rules/pay_shapes.h"

namespace rules::shapes {

namespace {

int tripleOf(const TwoWild& c, int s) {
  for (const SymbolPay& t : c.triples)
    if (t.symbol == s) return t.multiple;
  return 0;
}

bool bigSymbol(const TwoWild& c, int s) {
  return std::find(c.bigSymbols.begin(), c.bigSymbols.end(), s) != c.bigSymbols.end();
}

// Pairs of ordinary symbols, then groups, beside one wild.
void pairsAndGroups(const TwoWild& c, PayStep& step, int wild, int factor) {
  for (int x : c.ordinary)
    step.rows.push_back(
        {anyOrder(sym(wild), sym(x), sym(x)), tripleOf(c, x) * factor, bigSymbol(c, x)});
  for (const GroupPay& g : c.groups)
    step.rows.push_back({anyOrder(sym(wild), g.group, g.group), g.multiple * factor, g.big});
}

}  // namespace

std::vector<PayStep> twoWildSteps(const TwoWild& c) {
  const int A = c.wildA, B = c.wildB;
  std::vector<PayStep> steps;
  steps.push_back(allEqualStep(c.triples));

  PayStep twoA{PayStep::Kind::pattern, anyOrder(sym(A), sym(A), any), "two " + many(A), {}};
  twoA.rows.push_back({anyOrder(sym(A), sym(A), sym(B)), c.flat, c.flatBig});
  for (int x : c.ordinary)
    twoA.rows.push_back(
        {anyOrder(sym(A), sym(A), sym(x)), tripleOf(c, x) * c.factorTwoA, bigSymbol(c, x)});
  steps.push_back(std::move(twoA));

  PayStep twoB{PayStep::Kind::pattern, anyOrder(sym(B), sym(B), any), "two " + many(B), {}};
  twoB.rows.push_back({anyOrder(sym(B), sym(B), sym(A)), c.flat, c.flatBig});
  for (int x : c.twoBOrder.empty() ? c.ordinary : c.twoBOrder)
    twoB.rows.push_back(
        {anyOrder(sym(B), sym(B), sym(x)), tripleOf(c, x) * c.factorTwoB, bigSymbol(c, x)});
  steps.push_back(std::move(twoB));

  PayStep ab{PayStep::Kind::pattern,
             anyOrder(sym(A), sym(B), any),
             "one " + one(A) + " and one " + one(B),
             {}};
  for (int x : c.ordinary)
    ab.rows.push_back(
        {anyOrder(sym(A), sym(B), sym(x)), tripleOf(c, x) * c.factorAB, bigSymbol(c, x)});
  steps.push_back(std::move(ab));

  PayStep oneA{PayStep::Kind::pattern, anyOrder(sym(A), any, any), "one " + one(A), {}};
  pairsAndGroups(c, oneA, A, c.factorA);
  steps.push_back(std::move(oneA));

  PayStep oneB{PayStep::Kind::pattern, anyOrder(sym(B), any, any), "one " + one(B), {}};
  pairsAndGroups(c, oneB, B, c.factorB);
  steps.push_back(std::move(oneB));

  PayStep none{
      PayStep::Kind::pattern, anyOrder(any, any, any), "no " + one(A) + " or " + one(B), {}};
  for (const GroupPay& g : c.groups)
    none.rows.push_back({inOrder(g.group, g.group, g.group), g.multiple, g.big});
  steps.push_back(std::move(none));
  return steps;
}

// NOLINTNEXTLINE(readability-function-size): a table of rows, one per pay step, for each machine; split, it reads no better.
const TwoWild& twoWildTable(MachineId id) {
  static const std::map<MachineId, TwoWild> tables = {
      {MachineId::gameEight,
       {.wildA = 0,
        .wildB = 6,
        .triples = {{.symbol = 0, .multiple = 70, .big = true},
                    {.symbol = 1, .multiple = 25, .big = true},
                    {.symbol = 3, .multiple = 15},
                    {.symbol = 5, .multiple = 8},
                    {.symbol = 4, .multiple = 6},
                    {.symbol = 2, .multiple = 4}},
        .ordinary = {1, 3, 5, 4, 2},
        .factorTwoA = 9,
        .factorTwoB = 4,
        .factorAB = 6,
        .factorA = 3,
        .factorB = 2,
        .flat = 30,
        .flatBig = true,
        .groups = {{.group = cellOf({2, 3}), .multiple = 4},
                   {.group = cellOf({1, 3}), .multiple = 10},
                   {.group = cellOf({2, 3, 4, 5}), .multiple = 1}},
        .bigSymbols = {1},
        .twoBOrder = {1, 3, 2, 4, 5}}},
      {MachineId::gameFive,
       {.wildA = 0,
        .wildB = 7,
        .triples = {{.symbol = 0, .multiple = 80, .big = true},
                    {.symbol = 7, .multiple = 100, .big = true},
                    {.symbol = 1, .multiple = 40},
                    {.symbol = 3, .multiple = 30},
                    {.symbol = 6, .multiple = 20},
                    {.symbol = 9, .multiple = 10},
                    {.symbol = 2, .multiple = 4},
                    {.symbol = 4, .multiple = 6},
                    {.symbol = 5, .multiple = 8}},
        .ordinary = {1, 3, 6, 9, 2, 4, 5},
        .factorTwoA = 9,
        .factorTwoB = 4,
        .factorAB = 6,
        .factorA = 3,
        .factorB = 2,
        .flat = 50,
        .flatBig = true,
        .groups = {{.group = cellOf({1, 3, 6, 9}), .multiple = 5},
                   {.group = cellOf({2, 4, 5}), .multiple = 1}},
        .bigSymbols = {}}},
      {MachineId::gameNine,
       {.wildA = 0,
        .wildB = 3,
        .triples = {{.symbol = 0, .multiple = 100, .big = true},
                    {.symbol = 3, .multiple = 75, .big = true},
                    {.symbol = 1, .multiple = 40},
                    {.symbol = 6, .multiple = 20},
                    {.symbol = 5, .multiple = 8},
                    {.symbol = 4, .multiple = 6},
                    {.symbol = 2, .multiple = 4}},
        .ordinary = {1, 6, 2, 4, 5},
        .factorTwoA = 25,
        .factorTwoB = 1,
        .factorAB = 5,
        .factorA = 5,
        .factorB = 1,
        .flat = 50,
        .flatBig = true,
        .groups = {{.group = cellOf({2, 6}), .multiple = 4},
                   {.group = cellOf({1, 6}), .multiple = 5},
                   {.group = cellOf({2, 4, 5, 6}), .multiple = 1}},
        .bigSymbols = {}}},
  };
  return tables.at(id);
}

}  // namespace rules::shapes
