// The pay chart: every row of the machine's pay steps, in the order evaluate() tests them, with
// cells a renderer can draw. Read from the top, the first line that matches is the one that pays.
#include <cmath>

#include "rules/machine_rules.h"

namespace rules {

namespace {

ChartCell cellOf(CellMask mask) {
  ChartCell c;
  // Tested first because anyValue has every bit set: the loop would list 32 symbols and lose the
  // half values. A mask with bits 2 and 3 gives {2, 3}.
  if (mask == anyValue) {
    c.any = true;
    return c;
  }
  for (int s = 0; s < 32; ++s)
    if ((mask >> s) & 1u) c.symbols.push_back(s);
  return c;
}

// The views point at string literals, so they stay valid however long a chart line is kept.
std::string_view noteOf(CellOrder order) {
  switch (order) {
    case CellOrder::inOrder: return {};
    case CellOrder::anyOrder: return "any order";
    case CellOrder::reel3Fixed: return "reels 1 and 2 in any order";
  }
  return {};
}

}  // namespace

std::string formatStopValue(double value) {
  if (std::floor(value) == value) return std::to_string(static_cast<long long>(value));
  // Stop values are multiples of 0.5: one decimal is exact.
  const long long tenths = std::llround(value * 10);
  std::string s = std::to_string(tenths / 10) + "." + std::to_string(std::llabs(tenths % 10));
  // Integer division drops the sign between -1 and 0: -0.5 gives tenths = -5, a whole part of 0
  // and the text "0.5", so the minus is put back. -1.5 keeps its own through the -1.
  if (value < 0 && tenths / 10 == 0) s = "-" + s;
  return s;
}

std::string cellToken(const ChartCell& cell) {
  if (cell.any) return "any";
  std::string out;
  for (size_t i = 0; i < cell.symbols.size(); ++i) {
    if (i) out += '|';
    out += std::to_string(cell.symbols[i]);
  }
  return out;
}

// Writes one line per row, in step order, because evaluate() counts rows the same way to set
// Payout::line. Skipping, merging or sorting lines here would make that index point at the wrong
// one.
PayChart payChart(MachineId id) {
  const MachineRules& m = machineRules(id);
  PayChart chart{id, {}, {}};
  for (size_t s = 0; s < m.steps.size(); ++s) {
    const PayStep& step = m.steps[s];
    for (const PayRow& row : step.rows) {
      PayChartLine line;
      line.step = static_cast<int>(s);
      line.stepLabel = step.label;
      // The cells come from the row's pattern alone; the step's own condition appears just as the
      // label.
      for (int i = 0; i < 3; ++i) line.cells[i] = cellOf(row.when.cells[i]);
      line.order = row.when.order;
      line.note = noteOf(row.when.order);
      line.multiple = row.multiple;
      // The same condition as in evaluate(), so the chart marks no win big on a machine without
      // win sizes.
      line.big = row.big && m.hasWinSize;
      chart.lines.push_back(std::move(line));
    }
  }
  auto article = [](double v) { return v == 8 ? std::string("an ") : std::string("a "); };
  for (const Remap& r : m.remap)
    chart.notes.push_back(article(r.from) + formatStopValue(r.from) +
                          " on reel 1 or reel 2 counts as " + formatStopValue(r.to));
  chart.notes.push_back(article(m.wheelStop) + formatStopValue(m.wheelStop) +
                        " on reel 3 pays nothing and starts the prize wheel");
  // Tests whether a cherry is set, not its number, so symbol 0 would count as one too.
  if (m.cherry)
    chart.notes.push_back("the cherry " + std::to_string(*m.cherry) +
                          " pays on its own, beside any value on the other reels");
  if (m.feature == ReelFeature::nudge)
    chart.notes.push_back(
        "a reel resting half a symbol off 0, 3 or 7 is nudged onto it before the win counts");
  if (m.feature == ReelFeature::crazyRespin)
    chart.notes.push_back("a win of up to " + std::to_string(m.crazyRespinMaxBets) +
                          " bets brings a free crazy respin that pays it again");
  return chart;
}

}  // namespace rules
