// Reel-3 multiplier shape: 6 multiplies only on reel 3, 0 stands in for other symbols, the cherry 3
// pays on its own and 2, 4 and 5 pay in any mix. Steps, first match decides:
//   1. three of a kind: the triple value;
//   2. two 0s: with 6 on reel 3 the flat pay, otherwise the remaining reel;
//   3a. one 0 (on reel 1 or 2) and 6 on reel 3: the other of reels 1 and 2;
//   3b. one 0: the other two reels — pairs, then groups, then one cherry among them;
//   4. 6 on reel 3 (no 0): reels 1 and 2 — pairs, then groups, then one cherry among them;
//   5. otherwise: all three from a group, then two cherries, then one cherry.
// The cherry rows look at the cherry reels alone, so they pay beside half values. The tables hold
// every multiple as tabled, the factor already applied.
#include <map>

#include "rules/pay_shapes.h"

namespace rules::shapes {

std::vector<PayStep> reel3MultiplierSteps(const Reel3Multiplier& c) {
  const int J = c.jackpot, C = c.cherry, M = c.multiplier;
  std::vector<PayStep> steps;
  steps.push_back(allEqualStep(c.triples));

  PayStep two{PayStep::Kind::pattern, anyOrder(sym(J), sym(J), any), "two 0s", {}};
  two.rows.push_back({inOrder(sym(J), sym(J), sym(M)), c.flat.multiple, c.flat.big});
  for (const SymbolPay& x : c.twoZeros)
    two.rows.push_back({anyOrder(sym(J), sym(J), sym(x.symbol)), x.multiple, x.big});
  steps.push_back(std::move(two));

  PayStep zeroSix{PayStep::Kind::pattern, reel3Fixed(sym(J), any, sym(M)), "one 0 and 6 on reel 3", {}};
  for (const SymbolPay& x : c.zeroWithMultiplier)
    zeroSix.rows.push_back({reel3Fixed(sym(J), sym(x.symbol), sym(M)), x.multiple, x.big});
  steps.push_back(std::move(zeroSix));

  steps.push_back(oneZeroStep(c.zeroOnly, J, C));

  PayStep six{PayStep::Kind::pattern, inOrder(any, any, sym(M)), "6 on reel 3", {}};
  for (const SymbolPay& x : c.multiplierOnly.pairs)
    six.rows.push_back({inOrder(sym(x.symbol), sym(x.symbol), sym(M)), x.multiple, x.big});
  for (const GroupPay& g : c.multiplierOnly.groups)
    six.rows.push_back({inOrder(g.group, g.group, sym(M)), g.multiple, g.big});
  six.rows.push_back({reel3Fixed(sym(C), any, sym(M)), c.multiplierOnly.cherry.multiple,
                      c.multiplierOnly.cherry.big});
  steps.push_back(std::move(six));

  steps.push_back(cherryStep("no 0, no 6 on reel 3", c.plainGroups, c.twoCherries, c.oneCherry, C));
  return steps;
}

const Reel3Multiplier& reel3MultiplierTable(MachineId id) {
  const CellMask bars = cellOf({2, 4, 5});
  static const std::map<MachineId, Reel3Multiplier> tables = {
      {MachineId::gameOne,
       {0, 3, 6,
        {{0, 50, true}, {1, 25, true}, {5, 8}, {4, 6}, {2, 4}, {3, 3}},
        {6, 80, true},
        {{1, 25, true}, {2, 4}, {4, 6}, {5, 8}, {3, 3}},
        {{1, 1250, true}, {2, 200}, {4, 300}, {5, 400}, {3, 150}},
        {{{1, 25, true}, {2, 4}, {4, 6}, {5, 8}, {3, 3}}, {{bars, 1}}, {3, 2}},
        {{{1, 1250, true}, {2, 200}, {4, 300}, {5, 400}, {3, 150}}, {{bars, 50}}, {3, 100}},
        {{bars, 1}},
        2, 1}},
      {MachineId::gameTwo,
       {0, 3, 6,
        {{0, 50, true}, {1, 25}, {5, 8}, {4, 6}, {2, 4}, {3, 3}},
        {6, 100, true},
        {{1, 100}, {2, 16}, {4, 24}, {5, 32}, {3, 12}},
        {{1, 5000, true}, {2, 800}, {4, 1200}, {5, 1600}, {3, 600}},
        {{{1, 50, true}, {2, 8}, {4, 12}, {5, 16}, {3, 6}}, {{bars, 2}}, {3, 4}},
        {{{1, 2500, true}, {2, 400}, {4, 600}, {5, 800}, {3, 300}}, {{bars, 100}}, {3, 200}},
        {{bars, 1}},
        2, 1}},
      {MachineId::gameSeven,
       {0, 3, 6,
        {{0, 50, true}, {1, 25, true}, {5, 8}, {4, 6}, {2, 4}, {3, 3}},
        {6, 120, true},
        {{1, 225, true}, {2, 36}, {4, 54}, {5, 72}, {3, 27}},
        {{1, 750, true}, {2, 120}, {4, 180}, {5, 240}, {3, 90}},
        {{{1, 75, true}, {2, 12}, {4, 18}, {5, 24}, {3, 9}}, {{bars, 3}}, {3, 6}},
        {{{1, 250, true}, {2, 40}, {4, 60}, {5, 80}, {3, 30}}, {{bars, 10}}, {3, 20}},
        {{bars, 1}},
        2, 1}},
      // No win size: no row is marked.
      {MachineId::gameEleven,
       {0, 3, 6,
        {{0, 50}, {1, 25}, {8, 15}, {5, 6}, {4, 4}, {2, 2}, {3, 2}},
        {6, 120},
        {{1, 225}, {8, 135}, {2, 18}, {4, 36}, {5, 54}, {3, 18}},
        {{1, 900}, {8, 540}, {2, 72}, {4, 144}, {5, 216}, {3, 72}},
        {{{1, 75}, {8, 45}, {2, 6}, {4, 12}, {5, 18}, {3, 6}},
         {{cellOf({1, 8}), 30}, {cellOf({2, 8}), 3}, {cellOf({2, 4, 5, 8}), 3}},
         {3, 6}},
        {{{1, 300}, {8, 180}, {2, 24}, {4, 48}, {5, 72}, {3, 36}},
         {{cellOf({1, 8}), 120}, {cellOf({2, 8}), 24}, {cellOf({2, 4, 5, 8}), 12}},
         {3, 24}},
        {{cellOf({1, 8}), 10}, {cellOf({2, 8}), 2}, {cellOf({2, 4, 5, 8}), 1}},
        2, 1}},
  };
  return tables.at(id);
}

}  // namespace rules::shapes
