/*
 * Drives the pay chart of a running machine game and checks the wording on its odds page, the
 * turning of its pages and the table given to screen readers. Each test builds its own
 * MachineGame, opens the chart through the screen and then reads display objects or the reply to
 * the semantics command. Expected odds and table sizes come from the rules functions and so follow
 * a change in the rules, while the sampled rows are spelled out by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <cmath>
#include <cstdio>

#include "rules/machine_stats.h"
#include "support/machine_support.h"

using rules::MachineId;
using testing_support::MachineGame;

namespace {
// Trailing zeros go first, then a bare point: 0.9 is printed as "0.90" and becomes "0.9", while 10
// goes from "10.00" through "10." to "10". The point is what stops the zero loop; without decimals
// in the format, 10 would shrink to "1".
std::string twoDecimals(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// The part must lie within one text object, so wording split over two is not found. Visibility is
// ignored, which lets the odds be searched without turning to their page.
bool anyTextHas(platform::DisplayObject* page, const std::string& part) {
  for (auto& c : page->allChildren())
    if (c->kind == platform::Kind::Text && c->text.find(part) != std::string::npos) return true;
  return false;
}
}  // namespace

TEST(PayChartPages, TheLastPageShowsTheMachinesExactOddsInPlainWords) {
  for (MachineId id : {MachineId::gameOne, MachineId::gameFour, MachineId::gameTen}) {
    MachineGame m(id);
    m.screen->openPayChart();
    auto* odds = m.el(m.name + "Paychart.payRows.oddsPage");
    // A missing page must end the test here, because anyTextHas dereferences the pointer.
    ASSERT_NE(odds, nullptr) << m.name;
    const auto s = rules::machineStats(id);
    EXPECT_TRUE(
        anyTextHas(odds, "Returns on average " + twoDecimals(s.rtpTotal) + "\u00d7 the bet."))
        << m.name;
    const double k = 1 / s.hitFrequency;
    // Below 10 one decimal is kept, from 10 on none: a hit frequency of 0.15 gives 6.67 and "6.7",
    // one of 0.07 gives 14.29 and "14".
    const std::string kText =
        k < 10 ? twoDecimals(std::round(k * 10) / 10) : twoDecimals(std::round(k));
    EXPECT_TRUE(anyTextHas(odds, "Wins about 1 spin in " + kText + ".")) << m.name;
    EXPECT_TRUE(anyTextHas(odds, "Volatility: ")) << m.name;
  }
}

TEST(PayChartPages, ButtonsAndSwipesTurnThePages) {
  MachineGame m(MachineId::gameEight);
  m.screen->openPayChart();
  const std::string page = "gameEight.gameEightPaychart";
  // The rows on two pages, large enough to read on a phone, then the odds.
  std::vector<platform::DisplayObject*> pages = m.el("gameEightPaychart.payRows.chart")->children();
  // The odds go last because showing() turns a position in this list into a page number.
  pages.push_back(m.el("gameEightPaychart.payRows.oddsPage"));
  ASSERT_EQ(pages.size(), 3u);
  // Gives the 1-based number of the visible page, or 0 if none is. With two visible it would
  // return the later one, so the count is checked as well.
  auto showing = [&] {
    int shown = 0, visible = 0;
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i]->visible) {
        shown = static_cast<int>(i) + 1;
        ++visible;
      }
    EXPECT_EQ(visible, 1) << "one page at a time";
    return shown;
  };
  struct Step {
    const char* command;
    int page;
  };
  // Each step starts from the page the previous one left, so the order matters: the swipe of 60 is
  // made on page 3, where a turn back would show as 2.
  const Step steps[] = {
      {"tap gameEight.gameEightPaychart.prevBtn", 1},  // nothing before the first
      {"tap gameEight.gameEightPaychart.nextBtn", 2},
      {"tap gameEight.gameEightPaychart.nextBtn", 3},
      {"tap gameEight.gameEightPaychart.nextBtn", 3},  // nothing after the last
      {"swipe gameEight.gameEightPaychart 300", 2},    // rightwards: back
      {"swipe gameEight.gameEightPaychart -300", 3},   // leftwards: on
      {"swipe gameEight.gameEightPaychart 60", 3},     // too short to turn
  };
  EXPECT_EQ(showing(), 1);
  for (const auto& s : steps) {
    m.g.cmd(s.command);
    EXPECT_EQ(showing(), s.page) << s.command;
    EXPECT_EQ(m.g.get(page + ".pageText")["text"].asString(), std::to_string(s.page) + " / 3")
        << s.command;
    // The greyed-out arrow is said as not available.
    std::map<std::string, bool> enabled;
    const platform::Json said = m.g.cmd("semantics");
    for (auto& c : said["controls"].asArray()) enabled[c.str("name")] = c["enabled"].asBool();
    // Indexing the map with an absent name inserts false, which is just what page 1 expects, so
    // presence is checked first.
    ASSERT_EQ(enabled.count("Previous page"), 1u) << said.dump();
    EXPECT_EQ(enabled["Previous page"], s.page > 1) << s.command;
    EXPECT_EQ(enabled["Next page"], s.page < 3) << s.command;
  }
  EXPECT_TRUE(m.g.tap(page + ".closeBtn"));
  EXPECT_FALSE(m.state()["payChartOpen"].asBool(true));
}

// The chart is read out as a table while it is open: a row per line of the machine's rules, in
// their order, each naming the symbols on the three reels and the pay in bets.
TEST(PayChartPages, TheChartIsATableAScreenReaderWalks) {
  struct Case {
    MachineId id;
    size_t line;  // index into the machine's chart
    std::vector<std::string> row;
  };
  const Case cases[] = {
      {MachineId::gameEight,
       0,
       {"Three of a kind", "JACKPOT", "JACKPOT", "JACKPOT", "70 bets, big win"}},
      {MachineId::gameEight,
       6,
       {"Two JACKPOTs, any order", "JACKPOT", "JACKPOT", "2X WILD", "30 bets, big win"}},
      {MachineId::gameOne,
       rules::payChart(MachineId::gameOne).lines.size() - 1,
       {"No JACKPOT and no WILD MULTIPLIER on reel 3, any order", "cherry", "any", "any", "1 bet"}},
  };
  for (const Case& c : cases) {
    MachineGame m(c.id);
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.g.cmd("semantics")["tables"].asArray().size(), 0u) << "no table before it opens";
    m.screen->openPayChart();
    const platform::Json said = m.g.cmd("semantics");
    ASSERT_EQ(said["tables"].asArray().size(), 1u) << said.dump();
    const platform::Json& table = said["tables"].asArray()[0];
    EXPECT_EQ(table.str("caption"), "Pay table");
    const auto& rows = table["rows"].asArray();
    const auto chart = rules::payChart(c.id);
    // Must hold before rows[c.line] is read below, as the index counts lines of the chart.
    ASSERT_EQ(rows.size(), chart.lines.size());
    std::vector<std::string> row;
    for (const auto& cell : rows[c.line].asArray()) row.push_back(cell.asString());
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(table["notes"].asArray().size(), chart.notes.size());
    // Turned to the odds, the chart is still read whole.
    m.g.cmd("swipe " + m.name + "." + m.name + "Paychart -300");
    EXPECT_EQ(m.g.cmd("semantics")["tables"].asArray().size(), 1u);
    EXPECT_TRUE(m.g.tap(m.name + "." + m.name + "Paychart.closeBtn"));
    EXPECT_EQ(m.g.cmd("semantics")["tables"].asArray().size(), 0u) << "none once it closes";
  }
}
