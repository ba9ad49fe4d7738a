// The pay chart: every row of the machine's pay steps, in the order evaluate() tests them, with
// cells a renderer can draw. Read from the top, the first line that matches is the one that pays.
#include <cctype>
#include <cmath>
#include <string>

#include "rules/machine_rules.h"

namespace rules {

namespace {

// The any mask is tested first, or it would be spelled out as a list of symbols. Otherwise bit s
// stands for symbol s, so bits 1 and 3 give {1, 3}, in rising order.
ChartCell cellOf(CellMask mask) {
  ChartCell c;
  if (mask == anyValue) {
    c.any = true;
    return c;
  }
  for (int s = 0; s < 32; ++s)
    if ((mask >> s) & 1u) c.symbols.push_back(s);
  return c;
}

std::string_view noteOf(CellOrder order) {
  switch (order) {
    case CellOrder::inOrder: return {};
    case CellOrder::anyOrder: return "any order";
    case CellOrder::reel3Fixed: return "reels 1 and 2 in any order";
  }
  // Reached only by a value outside the enumerators.
  return {};
}

// A step's label with its symbols put into the machine's words: "{3}" one symbol 3, "{3+}" more.
std::string inWords(MachineId id, const std::string& label) {
  std::string out;
  for (size_t i = 0; i < label.size(); ++i) {
    // A brace that is never closed is copied as plain text.
    const size_t end = label[i] == '{' ? label.find('}', i) : std::string::npos;
    if (end == std::string::npos) {
      out += label[i];
      continue;
    }
    const std::string token = label.substr(i + 1, end - i - 1);
    const bool many = !token.empty() && token.back() == '+';
    // stoi stops at the plus sign, so "3+" reads as 3; a token that does not start with a number
    // makes it throw.
    const int symbol = std::stoi(token);
    out += many ? symbolNames(id, symbol) : symbolName(id, symbol);
    i = end;
  }
  return out;
}

std::string sentenceCase(std::string s) {
  // The cast is needed because toupper is undefined for negative char values.
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// The name must not be empty, since its first letter picks the article.
std::string withArticle(const std::string& name) {
  const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(name.front())));
  return (std::string("aeio").find(first) != std::string::npos ? "an " : "a ") + name;
}

}  // namespace

std::string formatStopValue(double value) {
  if (std::floor(value) == value) return std::to_string(static_cast<long long>(value));
  // Stop values are multiples of 0.5: one decimal is exact.
  const long long tenths = std::llround(value * 10);
  // Works in tenths: 7.5 is 75, split into 7 and 5. For -0.5 the whole part is 0 and loses the
  // sign, which the next line puts back.
  std::string s = std::to_string(tenths / 10) + "." + std::to_string(std::llabs(tenths % 10));
  if (value < 0 && tenths / 10 == 0) s = "-" + s;
  return s;
}

// Joins the last symbol with "or" and the earlier ones with commas, as in "x, y or z"; a cell
// without symbols gives an empty string.
std::string cellWords(MachineId id, const ChartCell& cell) {
  if (cell.any) return "any";
  std::string out;
  for (size_t i = 0; i < cell.symbols.size(); ++i) {
    if (i) out += i + 1 == cell.symbols.size() ? " or " : ", ";
    out += symbolName(id, cell.symbols[i]);
  }
  return out;
}

// Uses symbol numbers, so the token does not depend on a machine's wording: symbols 1 and 3 give
// "1|3".
std::string cellToken(const ChartCell& cell) {
  if (cell.any) return "any";
  std::string out;
  for (size_t i = 0; i < cell.symbols.size(); ++i) {
    if (i) out += '|';
    out += std::to_string(cell.symbols[i]);
  }
  return out;
}

// Adds one line per row, in step order. evaluate() counts the rows of skipped steps too, so its
// line number indexes this list; leaving out or reordering a row here would break that match.
PayChart payChart(MachineId id) {
  const MachineRules& m = machineRules(id);
  PayChart chart{id, {}, {}};
  for (size_t s = 0; s < m.steps.size(); ++s) {
    const PayStep& step = m.steps[s];
    const std::string label = sentenceCase(inWords(id, step.label));
    for (const PayRow& row : step.rows) {
      PayChartLine line;
      line.step = static_cast<int>(s);
      line.stepLabel = label;
      for (int i = 0; i < 3; ++i) line.cells[i] = cellOf(row.when.cells[i]);
      line.order = row.when.order;
      line.note = noteOf(row.when.order);
      line.multiple = row.multiple;
      // The same condition as in evaluate(), so the chart marks a win big exactly when the
      // evaluator does.
      line.big = row.big && m.hasWinSize;
      chart.lines.push_back(std::move(line));
    }
  }
  chart.notes.emplace_back("Pays from the top: the first row that matches pays, times the bet.");
  // The cast drops any fraction, so this suits whole stops only.
  const auto name = [id](double v) { return symbolName(id, static_cast<int>(v)); };
  for (const Remap& r : m.remap)
    chart.notes.push_back("On reel 1 or 2, " + withArticle(name(r.from)) + " counts as " +
                          withArticle(name(r.to)) + ".");
  chart.notes.push_back(sentenceCase(withArticle(name(m.wheelStop))) +
                        " on reel 3 turns the prize wheel once the spin's win is counted.");
  if (m.cherry)
    chart.notes.push_back(sentenceCase(withArticle(name(*m.cherry))) +
                          " pays on its own, whatever the other reels show.");
  // The symbols 0, 3 and 7 are written out here and must agree with the table in nudgeFor().
  if (m.feature == ReelFeature::nudge)
    chart.notes.push_back("A reel resting half a symbol off " + withArticle(name(0)) + ", " +
                          withArticle(name(3)) + " or " + withArticle(name(7)) +
                          " is nudged onto it before the win counts.");
  // The limit is read from the rules, the same value spinPayOf() tests.
  if (m.feature == ReelFeature::crazyRespin)
    chart.notes.push_back("A win of up to " + std::to_string(m.crazyRespinMaxBets) +
                          " bets brings a free crazy respin that pays it again.");
  return chart;
}

}  // namespace rules
