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
    step.rows.push_back({anyOrder(sym(wild), sym(x), sym(x)), tripleOf(c, x) * factor, bigSymbol(c, x)});
  for (const GroupPay& g : c.groups)
    step.rows.push_back({anyOrder(sym(wild), g.group, g.group), g.multiple * factor, g.big});
}

std::string num(int s) { return std::to_string(s); }

}  // namespace

std::vector<PayStep> twoWildSteps(const TwoWild& c) {
  const int A = c.wildA, B = c.wildB;
  std::vector<PayStep> steps;
  steps.push_back(allEqualStep(c.triples));

  PayStep twoA{PayStep::Kind::pattern, anyOrder(sym(A), sym(A), any), "two " + num(A) + "s", {}};
  twoA.rows.push_back({anyOrder(sym(A), sym(A), sym(B)), c.flat, c.flatBig});
  for (int x : c.ordinary)
    twoA.rows.push_back({anyOrder(sym(A), sym(A), sym(x)), tripleOf(c, x) * c.factorTwoA, bigSymbol(c, x)});
  steps.push_back(std::move(twoA));

  PayStep twoB{PayStep::Kind::pattern, anyOrder(sym(B), sym(B), any), "two " + num(B) + "s", {}};
  twoB.rows.push_back({anyOrder(sym(B), sym(B), sym(A)), c.flat, c.flatBig});
  for (int x : c.twoBOrder.empty() ? c.ordinary : c.twoBOrder)
    twoB.rows.push_back({anyOrder(sym(B), sym(B), sym(x)), tripleOf(c, x) * c.factorTwoB, bigSymbol(c, x)});
  steps.push_back(std::move(twoB));

  PayStep ab{PayStep::Kind::pattern, anyOrder(sym(A), sym(B), any),
             "one " + num(A) + " and one " + num(B), {}};
  for (int x : c.ordinary)
    ab.rows.push_back({anyOrder(sym(A), sym(B), sym(x)), tripleOf(c, x) * c.factorAB, bigSymbol(c, x)});
  steps.push_back(std::move(ab));

  PayStep oneA{PayStep::Kind::pattern, anyOrder(sym(A), any, any), "one " + num(A), {}};
  pairsAndGroups(c, oneA, A, c.factorA);
  steps.push_back(std::move(oneA));

  PayStep oneB{PayStep::Kind::pattern, anyOrder(sym(B), any, any), "one " + num(B), {}};
  pairsAndGroups(c, oneB, B, c.factorB);
  steps.push_back(std::move(oneB));

  PayStep none{PayStep::Kind::pattern, anyOrder(any, any, any), "no wild", {}};
  for (const GroupPay& g : c.groups) none.rows.push_back({inOrder(g.group, g.group, g.group), g.multiple, g.big});
  steps.push_back(std::move(none));
  return steps;
}

const TwoWild& twoWildTable(MachineId id) {
  static const std::map<MachineId, TwoWild> tables = {
      {MachineId::gameEight,
       {0, 6,
        {{0, 70, true}, {1, 25, true}, {3, 15}, {5, 8}, {4, 6}, {2, 4}},
        {1, 3, 5, 4, 2},
        9, 4, 6, 3, 2,
        30, true,
        {{cellOf({2, 3}), 4}, {cellOf({1, 3}), 10}, {cellOf({2, 3, 4, 5}), 1}},
        {1},
        {1, 3, 2, 4, 5}}},
      {MachineId::gameFive,
       {0, 7,
        {{0, 80, true}, {7, 100, true}, {1, 40}, {3, 30}, {6, 20}, {9, 10}, {2, 4}, {4, 6}, {5, 8}},
        {1, 3, 6, 9, 2, 4, 5},
        9, 4, 6, 3, 2,
        50, true,
        {{cellOf({1, 3, 6, 9}), 5}, {cellOf({2, 4, 5}), 1}},
        {}}},
      {MachineId::gameNine,
       {0, 3,
        {{0, 100, true}, {3, 75, true}, {1, 40}, {6, 20}, {5, 8}, {4, 6}, {2, 4}},
        {1, 6, 2, 4, 5},
        25, 1, 5, 5, 1,
        50, true,
        {{cellOf({2, 6}), 4}, {cellOf({1, 6}), 5}, {cellOf({2, 4, 5, 6}), 1}},
        {}}},
  };
  return tables.at(id);
}

}  // namespace rules::shapes
