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

  PayStep two{PayStep::Kind::pattern, anyOrder(sym(J), sym(J), any), "two 0s", {}};
  for (const SymbolPay& x : c.twoZeros)
    two.rows.push_back({anyOrder(sym(J), sym(J), sym(x.symbol)), x.multiple, x.big});
  steps.push_back(std::move(two));

  steps.push_back(oneZeroStep(c.zeroOnly, J, C));

  steps.push_back(cherryStep("no 0", c.plainGroups, c.twoCherries, c.oneCherry, C));
  return steps;
}

const JackpotWild& jackpotWildTable(MachineId id) {
  static const std::map<MachineId, JackpotWild> tables = {
      {MachineId::gameSix,
       {0, 3,
        {{0, 100, true}, {1, 30, true}, {6, 35}, {4, 20}, {2, 10}, {3, 3}},
        {{1, 1470, true}, {6, 1715}, {4, 980}, {2, 490}, {3, 147}},
        {{{1, 210, true}, {6, 245}, {4, 140}, {2, 70}, {3, 21}},
         {{cellOf({1, 6}), 140}, {cellOf({1, 2, 4}), 7}},
         {3, 14}},
        {{cellOf({1, 2, 4}), 1}},  // {1, 6} pays only beside a 0
        2, 1}},
      {MachineId::gameTen,
       {0, 2,
        {{0, 75, true}, {1, 6}, {4, 10}, {2, 3}, {3, 8}},
        {{1, 294}, {4, 490}, {2, 147}, {3, 392}},
        {{{1, 42}, {4, 70}, {2, 21}, {3, 56}}, {{cellOf({1, 3, 4}), 7}}, {2, 14}},
        {{cellOf({1, 3, 4}), 1}},
        2, 1}},
      // No win size: no row is marked.
      {MachineId::gameTwelve,
       {0, 3,
        {{0, 100}, {1, 50}, {6, 25}, {4, 8}, {2, 6}, {5, 10}, {3, 4}},
        {{1, 50}, {6, 25}, {4, 8}, {2, 6}, {5, 10}, {3, 4}},
        {{{1, 50}, {6, 25}, {4, 8}, {2, 6}, {5, 10}, {3, 4}},
         {{cellOf({1, 6}), 16}, {cellOf({2, 4, 5}), 1}},
         {3, 2}},
        {{cellOf({1, 6}), 15}, {cellOf({2, 4, 5}), 1}},
        2, 1}},
  };
  return tables.at(id);
}

}  // namespace rules::shapes
