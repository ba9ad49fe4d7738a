// The one evaluator of pay rules: remap reels 1 and 2, then the first step whose condition holds
// decides, and in it the first row that holds pays. A deciding step without a matching row pays
// nothing; no later step is tried.
#include <cmath>

#include "rules/machine_rules.h"
#include "rules/pay_shapes.h"

namespace rules {

namespace {

// The symbol a value shows, or -1: half values, the -1 that settlement leaves in num3 after the
// wheel, and anything outside the strip show no symbol.
int symbolOf(double v) {
  if (!(v >= 0 && v < 32) || std::floor(v) != v) return -1;
  return static_cast<int>(v);
}

// The bit a value stands for in a cell (0 for a value that shows no symbol), found once per
// evaluation rather than once per cell tested.
CellMask symbolBit(double v) {
  const int s = symbolOf(v);
  return s >= 0 ? symbolCell(s) : 0;
}

bool cellHolds(CellMask cell, CellMask bit) { return cell == anyValue || (cell & bit) != 0; }

bool matchesBits(const Pattern& p, const std::array<CellMask, 3>& v) {
  const auto& c = p.cells;
  switch (p.order) {
    case CellOrder::inOrder:
      return cellHolds(c[0], v[0]) && cellHolds(c[1], v[1]) && cellHolds(c[2], v[2]);
    case CellOrder::reel3Fixed:
      return cellHolds(c[2], v[2]) && ((cellHolds(c[0], v[0]) && cellHolds(c[1], v[1])) ||
                                       (cellHolds(c[0], v[1]) && cellHolds(c[1], v[0])));
    case CellOrder::anyOrder: {
      static constexpr int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                          {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
      for (const auto& q : perms)
        if (cellHolds(c[0], v[q[0]]) && cellHolds(c[1], v[q[1]]) && cellHolds(c[2], v[q[2]]))
          return true;
      return false;
    }
  }
  return false;
}

std::array<CellMask, 3> symbolBits(const std::array<double, 3>& v) {
  return {symbolBit(v[0]), symbolBit(v[1]), symbolBit(v[2])};
}

}  // namespace

bool matches(const Pattern& p, const std::array<double, 3>& v) {
  return matchesBits(p, symbolBits(v));
}

std::array<double, 3> remapped(MachineId id, double r1, double r2, double r3) {
  const auto& remap = machineRules(id).remap;
  auto one = [&](double v) {
    for (const Remap& r : remap)
      if (v == r.from) return r.to;  // one replacement at most: 6 -> 4 is not then remapped again
    return v;
  };
  return {one(r1), one(r2), r3};
}

Payout evaluate(MachineId id, double r1, double r2, double r3) {
  Payout out;
  out.compared = remapped(id, r1, r2, r3);
  const auto& v = out.compared;
  const std::array<CellMask, 3> bits = symbolBits(v);
  const MachineRules& m = machineRules(id);
  int line = 0;
  for (const PayStep& step : m.steps) {
    const bool decides = step.kind == PayStep::Kind::allEqual ? (v[0] == v[1] && v[1] == v[2])
                                                              : matchesBits(step.when, bits);
    if (!decides) {
      line += static_cast<int>(step.rows.size());
      continue;
    }
    for (const PayRow& row : step.rows) {
      if (matchesBits(row.when, bits)) {
        out.multiple = row.multiple;
        out.big = row.big && m.hasWinSize;
        out.line = line;
        return out;
      }
      ++line;
    }
    return out;
  }
  return out;
}

namespace shapes {

PayStep allEqualStep(const std::vector<SymbolPay>& triples) {
  PayStep step;
  step.kind = PayStep::Kind::allEqual;
  step.label = "three of a kind";
  for (const SymbolPay& t : triples)
    step.rows.push_back({inOrder(sym(t.symbol), sym(t.symbol), sym(t.symbol)), t.multiple, t.big});
  return step;
}

PayStep oneZeroStep(const PairsGroupsCherry& zeroOnly, int jackpot, int cherry) {
  const int J = jackpot;
  PayStep zero{PayStep::Kind::pattern, anyOrder(sym(J), any, any), "one " + one(J), {}};
  for (const SymbolPay& x : zeroOnly.pairs)
    zero.rows.push_back({anyOrder(sym(J), sym(x.symbol), sym(x.symbol)), x.multiple, x.big});
  for (const GroupPay& g : zeroOnly.groups)
    zero.rows.push_back({anyOrder(sym(J), g.group, g.group), g.multiple, g.big});
  zero.rows.push_back(
      {anyOrder(sym(J), sym(cherry), any), zeroOnly.cherry.multiple, zeroOnly.cherry.big});
  return zero;
}

PayStep cherryStep(std::string label, const std::vector<GroupPay>& plainGroups, int twoCherries,
                   int oneCherry, int cherry) {
  PayStep rest{PayStep::Kind::pattern, anyOrder(any, any, any), std::move(label), {}};
  for (const GroupPay& g : plainGroups)
    rest.rows.push_back({inOrder(g.group, g.group, g.group), g.multiple, g.big});
  rest.rows.push_back({anyOrder(sym(cherry), sym(cherry), any), twoCherries, false});
  rest.rows.push_back({anyOrder(sym(cherry), any, any), oneCherry, false});
  return rest;
}

}  // namespace shapes

}  // namespace rules
