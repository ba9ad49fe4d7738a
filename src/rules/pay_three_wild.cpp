// Three-wild shape: wilds 0, 7 and 3, tested in that order, each alone and each pair of them with
// its own factor on the triple values. Steps, first match decides:
//   1. three of a kind: the triple value;
//   2-4. two of one wild (0, then 7, then 3): the remaining reel — another wild pays the flat 50,
//        an ordinary X pays triple(X) x the factor for two of that wild;
//   5a. one 0 and one 7: the remaining reel — a 3 pays the flat 50, X pays triple(X) x 15;
//   5b. one 0 and one 3: the remaining reel X;        5c. one 0: pairs of X, then the groups;
//   6a. one 7 and one 3: the remaining reel X;        6b. one 7: pairs, then groups;
//   7. one 3: pairs, then groups;
//   8. no wild: all three from a group.
// A wild pair's step can never see the third wild except in 5a: 0-3-7 is taken there.
#include <map>

#include "rules/pay_shapes.h"

namespace rules::shapes {

namespace {

int tripleOf(const ThreeWild& c, int s) {
  for (const SymbolPay& t : c.triples)
    if (t.symbol == s) return t.multiple;
  return 0;
}

}  // namespace

std::vector<PayStep> threeWildSteps(const ThreeWild& c) {
  const auto& W = c.wilds;
  std::vector<PayStep> steps;
  steps.push_back(allEqualStep(c.triples));

  for (int i = 0; i < 3; ++i) {
    PayStep two{
        PayStep::Kind::pattern, anyOrder(sym(W[i]), sym(W[i]), any), "two " + many(W[i]), {}};
    for (int j = 0; j < 3; ++j)
      if (j != i)
        two.rows.push_back({anyOrder(sym(W[i]), sym(W[i]), sym(W[j])), c.flat, c.bigTwoWith[i][j]});
    for (int x : c.ordinary)
      two.rows.push_back(
          {anyOrder(sym(W[i]), sym(W[i]), sym(x)), tripleOf(c, x) * c.factorTwo[i], false});
    steps.push_back(std::move(two));
  }

  // factorPair is indexed (0,1) -> 0, (0,2) -> 1, (1,2) -> 2.
  auto pairStep = [&](int i, int j, int pairIndex) {
    PayStep step{PayStep::Kind::pattern,
                 anyOrder(sym(W[i]), sym(W[j]), any),
                 "one " + one(W[i]) + " and one " + one(W[j]),
                 {}};
    if (i == 0 && j == 1)
      step.rows.push_back({anyOrder(sym(W[0]), sym(W[1]), sym(W[2])), c.flat, c.bigAllThree});
    for (int x : c.ordinary)
      step.rows.push_back({anyOrder(sym(W[i]), sym(W[j]), sym(x)),
                           tripleOf(c, x) * c.factorPair[pairIndex], false});
    return step;
  };
  auto oneStep = [&](int i) {
    PayStep step{PayStep::Kind::pattern, anyOrder(sym(W[i]), any, any), "one " + one(W[i]), {}};
    for (int x : c.ordinary)
      step.rows.push_back(
          {anyOrder(sym(W[i]), sym(x), sym(x)), tripleOf(c, x) * c.factorOne[i], false});
    for (const GroupPay& g : c.groups)
      step.rows.push_back(
          {anyOrder(sym(W[i]), g.group, g.group), g.multiple * c.factorOne[i], g.big});
    return step;
  };
  steps.push_back(pairStep(0, 1, 0));
  steps.push_back(pairStep(0, 2, 1));
  steps.push_back(oneStep(0));
  steps.push_back(pairStep(1, 2, 2));
  steps.push_back(oneStep(1));
  steps.push_back(oneStep(2));

  PayStep none{PayStep::Kind::pattern,
               anyOrder(any, any, any),
               "no " + one(W[0]) + ", " + one(W[1]) + " or " + one(W[2]),
               {}};
  for (const GroupPay& g : c.groups)
    none.rows.push_back({inOrder(g.group, g.group, g.group), g.multiple, g.big});
  steps.push_back(std::move(none));
  return steps;
}

const ThreeWild& threeWildTable(MachineId id) {
  // Both machines pay the same multiples; only the big marks differ.
  auto make = [](bool threeIsBig, std::array<std::array<bool, 3>, 3> bigTwoWith, bool bigAllThree) {
    return ThreeWild{.wilds = {0, 7, 3},
                     .triples = {{.symbol = 0, .multiple = 100, .big = true},
                                 {.symbol = 7, .multiple = 80, .big = true},
                                 {.symbol = 3, .multiple = 50, .big = threeIsBig},
                                 {.symbol = 1, .multiple = 40},
                                 {.symbol = 6, .multiple = 20},
                                 {.symbol = 5, .multiple = 8},
                                 {.symbol = 4, .multiple = 6},
                                 {.symbol = 2, .multiple = 4}},
                     .ordinary = {1, 6, 2, 4, 5},
                     .factorTwo = {25, 9, 1},
                     .factorPair = {15, 5, 3},
                     .factorOne = {5, 3, 1},
                     .flat = 50,
                     .bigTwoWith = bigTwoWith,
                     .bigAllThree = bigAllThree,
                     .groups = {{.group = cellOf({2, 6}), .multiple = 4},
                                {.group = cellOf({1, 6}), .multiple = 5},
                                {.group = cellOf({2, 4, 5, 6}), .multiple = 1}}};
  };
  // bigTwoWith[i][j]: two of wilds[i] (0, 7, 3) with wilds[j] on the remaining reel.
  static const std::map<MachineId, ThreeWild> tables = {
      {MachineId::gameThree,
       make(true, {{{false, true, true}, {true, false, true}, {true, true, false}}}, true)},
      {MachineId::gameFour,
       make(false, {{{false, true, false}, {true, false, false}, {true, false, false}}}, false)},
  };
  return tables.at(id);
}

}  // namespace rules::shapes
