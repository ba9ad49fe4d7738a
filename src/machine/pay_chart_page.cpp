#include "machine/pay_chart_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "rules/machine_rules.h"
#include "rules/machine_stats.h"

namespace machine {

using platform::DisplayObject;
using platform::Kind;

namespace {

// Natural units of one row; the whole chart is scaled afterwards to fit the rows' box.
constexpr double cellW = 75, cellH = 60;  // the symbols are drawn 5:4
constexpr double cellGap = 8;
constexpr double rowH = 68;
constexpr double headerH = 48, headerLineH = 36;
constexpr double multipleW = 90, bigW = 60;
constexpr double columnGap = 40;
constexpr double noteSize = 30, noteLineH = 40;  // ~13 CSS px on a phone 412 px wide
constexpr double legibleScale = 0.95;            // below it, the rows take more than one page
constexpr double boxW = 880, boxH = 1300;        // the artwork's payRows box
constexpr const char* gold = "#ffd34d";

// How a text is drawn: its size, colour, alignment and weight.
struct TextLook {
  double size;
  const char* color;
  const char* align = "left";
  bool bold = false;
};

DisplayObject::Ptr text(const std::string& s, double x, double y, double w, double h,
                        const TextLook& look) {
  auto t = DisplayObject::create(Kind::Text);
  t->text = s;
  t->x = x;
  t->y = y;
  t->textStyle.w = w;
  t->textStyle.h = h;
  t->textStyle.size = look.size;
  t->textStyle.color = look.color;
  t->textStyle.align = look.align;
  t->textStyle.bold = look.bold;
  t->mouseEnabled = false;
  return t;
}

DisplayObject::Ptr symbol(platform::Runtime& rt, rules::MachineId id, int k, double x, double y,
                          double w, double h) {
  const std::string pic = "sym_" + std::string(rules::machineName(id)) + "_" + std::to_string(k);
  const auto* info = rt.library.picture(pic);
  if (!info) {
    // A symbol without a picture is still legible as its number.
    return text(std::to_string(k), x, y, w, h, {h * 0.6, "#ffffff", "center", true});
  }
  auto p = DisplayObject::create(Kind::Picture);
  p->picture = pic;
  p->w = info->w;
  p->h = info->h;
  p->x = x;
  p->y = y;
  p->scaleX = w / info->w;
  p->scaleY = h / info->h;
  p->mouseEnabled = false;
  return p;
}

// One cell: a single symbol, a set of symbols in a small grid, or "any".
DisplayObject::Ptr cell(platform::Runtime& rt, rules::MachineId id, const rules::ChartCell& c,
                        double x) {
  auto box = DisplayObject::create(Kind::Container);
  box->x = x;
  box->y = (rowH - cellH) / 2;
  if (c.any || c.symbols.empty()) {
    box->addChild(text("any", 0, 0, cellW, cellH, {26, "#cccccc", "center", true}));
    return box;
  }
  const size_t n = c.symbols.size();
  const size_t perRow = n == 1 ? 1 : n <= 4 ? 2 : 3;
  const size_t rows = (n + perRow - 1) / perRow;
  const double w = cellW / static_cast<double>(perRow);
  const double h = cellH / static_cast<double>(std::max(rows, perRow));
  const double top = (cellH - h * static_cast<double>(rows)) / 2;
  for (size_t i = 0; i < n; ++i) {
    const size_t row = i / perRow;  // the whole row the symbol sits in
    box->addChild(symbol(rt, id, c.symbols[i], w * static_cast<double>(i % perRow),
                         top + h * static_cast<double>(row), w, h));
  }
  return box;
}

// A sentence broken into lines of at most `width` characters, at spaces.
std::vector<std::string> wrapped(const std::string& sentence, size_t width) {
  std::vector<std::string> lines{""};
  size_t at = 0;
  while (at < sentence.size()) {
    size_t end = sentence.find(' ', at);
    if (end == std::string::npos) end = sentence.size();
    const std::string word = sentence.substr(at, end - at);
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width)
      lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    at = end + 1;
  }
  return lines;
}

struct Item {
  DisplayObject::Ptr node;
  double height;
  bool header;
};

constexpr double cellsW = 3 * cellW + 2 * cellGap;
constexpr double columnW = cellsW + 12 + multipleW + bigW;

// The page without its rows, or null when the artwork has no chart for the machine. It covers the
// machine: taps on the page go no further.
DisplayObject::Ptr emptyPage(platform::Runtime& rt, const std::string& className) {
  if (!rt.library.hasClass(className)) {
    platform::logWarning("artwork class \"" + className +
                         "\" is missing; the pay chart is not shown");
    return nullptr;
  }
  auto page = rt.create(className);
  page->name = className;
  page->onTap = [](platform::TapEvent&) {};
  return page;
}

// The artwork's box for the rows; one is made where the artwork lacks it.
DisplayObject* rowsBoxOf(DisplayObject& page, const std::string& className) {
  DisplayObject* rowsBox = page.find("payRows");
  if (!rowsBox) {
    platform::logWarning(className + " has no payRows; the rows are drawn at (-440, 260)");
    auto made = DisplayObject::create(Kind::Container, "payRows");
    made->x = -440;
    made->y = 260;
    page.addChild(made);
    rowsBox = made.get();
  }
  return rowsBox;
}

// One row: three cells, the multiple, BIG for a big win, and the order note when the row's step
// does not share one.
DisplayObject::Ptr chartRow(platform::Runtime& rt, rules::MachineId id,
                            const rules::PayChartLine& line, bool sameNote) {
  auto row = DisplayObject::create(Kind::Container);
  for (int c = 0; c < 3; ++c)
    row->addChild(cell(rt, id, line.cells[static_cast<size_t>(c)], c * (cellW + cellGap)));
  row->addChild(text(std::to_string(line.multiple), cellsW + 12, 0, multipleW, rowH,
                     {36, "#ffffff", "right", true}));
  if (line.big)
    row->addChild(
        text("BIG", cellsW + 12 + multipleW + 8, 0, bigW - 8, rowH, {22, "#ff5a3c", "left", true}));
  if (!sameNote && !line.note.empty())
    row->addChild(text(std::string(line.note), 0, rowH - 16, cellsW, 16, {16, "#cccccc", "left"}));
  return row;
}

// The rows, step by step, each step under its own heading. The order note goes into the heading
// when the whole step shares it, else beside each row.
std::vector<Item> chartItems(platform::Runtime& rt, rules::MachineId id,
                             const rules::PayChart& chart) {
  std::vector<Item> items;
  for (size_t i = 0; i < chart.lines.size();) {
    size_t end = i;
    bool sameNote = true;
    while (end < chart.lines.size() && chart.lines[end].step == chart.lines[i].step) {
      sameNote = sameNote && chart.lines[end].note == chart.lines[i].note;
      ++end;
    }
    std::string heading = chart.lines[i].stepLabel;
    if (sameNote && !chart.lines[i].note.empty())
      heading += " (" + std::string(chart.lines[i].note) + ")";
    // A long heading takes two lines rather than run past its column.
    auto head = DisplayObject::create(Kind::Container);
    double h = headerH - headerLineH;
    for (const std::string& l : wrapped(heading, 25)) {
      head->addChild(text(l, 0, h, columnW, headerLineH, {30, gold, "left", true}));
      h += headerLineH;
    }
    items.push_back({head, h, true});
    for (size_t k = i; k < end; ++k)
      items.push_back({chartRow(rt, id, chart.lines[k], sameNote), rowH, false});
    i = end;
  }
  return items;
}

// Where each column starts, for columns of about equal height; a heading never ends a column.
std::vector<size_t> splitInto(const std::vector<Item>& items, int columns) {
  double total = 0;
  for (const auto& it : items) total += it.height;
  std::vector<size_t> starts{0};
  double acc = 0;
  for (size_t i = 0; i < items.size() && static_cast<int>(starts.size()) < columns; ++i) {
    if (acc >= total * static_cast<double>(starts.size()) / columns) {
      size_t at = i;
      while (at > starts.back() + 1 && items[at - 1].header) --at;
      starts.push_back(at);
    }
    acc += items[i].height;
  }
  return starts;
}

double columnHeight(const std::vector<Item>& items, const std::vector<size_t>& starts) {
  double tallest = 0;
  for (size_t c = 0; c < starts.size(); ++c) {
    const size_t to = c + 1 < starts.size() ? starts[c + 1] : items.size();
    double h = 0;
    for (size_t i = starts[c]; i < to; ++i) h += items[i].height;
    tallest = std::max(tallest, h);
  }
  return tallest;
}

double columnsScale(const std::vector<Item>& items, const std::vector<size_t>& starts) {
  const double w = static_cast<double>(starts.size()) * (columnW + columnGap) - columnGap;
  return std::min({1.3, boxW / w, boxH / columnHeight(items, starts)});
}

// As many columns (one to three) as give the largest scale.
std::vector<size_t> bestColumns(const std::vector<Item>& items) {
  std::vector<size_t> best;
  double bestScale = 0;
  for (int columns = 1; columns <= 3; ++columns) {
    auto starts = splitInto(items, columns);
    const double scale = columnsScale(items, starts);
    if (scale > bestScale) {
      bestScale = scale;
      best = starts;
    }
  }
  return best;
}

// One page of rows in columns, scaled to fit the rows' box.
DisplayObject::Ptr rowsPage(const std::vector<Item>& items, const std::string& name) {
  const std::vector<size_t> starts = bestColumns(items);
  auto content = DisplayObject::create(Kind::Container, name);
  size_t column = 0;
  double y = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (column + 1 < starts.size() && i == starts[column + 1]) {
      ++column;
      y = 0;
    }
    items[i].node->x = static_cast<double>(column) * (columnW + columnGap);
    items[i].node->y = y;
    y += items[i].height;
    content->addChild(items[i].node);
  }
  content->scaleX = content->scaleY = columnsScale(items, starts);
  return content;
}

// The rows on one page, or on more when one would draw them too small to read on a phone: then
// each page but the last is filled to its foot in two columns; a heading never ends a column.
DisplayObject::Ptr rowPages(const std::vector<Item>& items) {
  auto chart = DisplayObject::create(Kind::Container, "chart");
  const double tallest = boxH / std::min(1.3, boxW / (2 * columnW + columnGap));
  auto from = items.begin();
  while (columnsScale({from, items.end()}, bestColumns({from, items.end()})) < legibleScale) {
    auto end = from;
    for (int column = 0; column < 2; ++column) {
      double h = 0;
      const auto start = end;
      while (end != items.end() && h + end->height <= tallest) h += (end++)->height;
      while (end > start + 1 && (end - 1)->header) --end;
    }
    chart->addChild(rowsPage({from, end}, "rows" + std::to_string(chart->numChildren() + 1)));
    from = end;
  }
  chart->addChild(rowsPage({from, items.end()}, "rows" + std::to_string(chart->numChildren() + 1)));
  return chart;
}

// Two decimals at most, trailing zeros dropped ("5.21", "2.9", "27").
std::string decimals(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// "1 spin in K": one decimal below 10, whole spins above.
std::string oneIn(double chance) {
  const double k = 1 / chance;
  return k < 10 ? decimals(std::round(k * 10) / 10) : decimals(std::round(k));
}

// How much one spin's pay spreads, in plain words, by its standard deviation in bets.
struct Volatility {
  const char* level;
  const char* means;
};
Volatility volatilityWords(double sd) {
  if (sd < 10) return {"low", "Many small wins"};
  if (sd < 50) return {"medium", "Small wins, now and then a large one"};
  return {"high", "Long waits, then large wins"};
}

// The last page: how the chart is read and what it leaves unsaid, then the machine's exact odds,
// from the same rules the game plays by.
DisplayObject::Ptr oddsPage(rules::MachineId id, const rules::PayChart& chart) {
  const rules::MachineStats s = rules::machineStats(id);
  auto odds = DisplayObject::create(Kind::Container, "oddsPage");
  double y = 0;
  auto line = [&](const std::string& t, double size, const char* color, double h) {
    odds->addChild(text(t, 0, y, boxW, h, {size, color, "left", size > 30}));
    y += h;
  };
  line("HOW THE REELS PAY", 44, gold, 80);
  for (const std::string& note : chart.notes) {
    for (const std::string& l : wrapped(note, 54)) line(l, noteSize, "#ffffff", noteLineH);
    y += 10;
  }
  y += 30;
  line("THE ODDS OF THIS MACHINE", 44, gold, 80);
  line("Returns on average " + decimals(s.rtpTotal) + "\u00d7 the bet.", 36, "#ffffff", 70);
  if (s.hitFrequency > 0)
    line("Wins about 1 spin in " + oneIn(s.hitFrequency) + ".", 36, "#ffffff", 70);
  if (s.wheelChance > 0)
    line("The prize wheel turns about 1 spin in " + oneIn(s.wheelChance) + ".", 36, "#ffffff", 70);
  const Volatility v = volatilityWords(s.volatility);
  line("Volatility: " + std::string(v.level) + ".", 36, "#ffffff", 60);
  line(std::string(v.means) + ".", 28, "#ffffff", 50);
  y += 30;
  line("Of the return, " + decimals(s.rtpBase) + "\u00d7 comes from the reels and " +
           decimals(s.rtpWheel) + "\u00d7 from the prize wheel.",
       26, "#cccccc", 50);
  line("The largest single pay is " + std::to_string(s.maxMultiple) + "\u00d7 the bet.", 26,
       "#cccccc", 50);
  line("Counted exactly over every stop the reels can draw; doubled wins and", 26, "#cccccc", 44);
  line("multipliers come on top.", 26, "#cccccc", 44);
  return odds;
}

// The chart's pages in order: the rows' one or two, then the odds.
std::vector<DisplayObject*> pagesOf(DisplayObject& page) {
  std::vector<DisplayObject*> pages;
  if (auto* chart = page.find("payRows.chart"))
    for (DisplayObject* c : chart->children()) pages.push_back(c);
  if (auto* odds = page.find("payRows.oddsPage")) pages.push_back(odds);
  return pages;
}

// Shows page `index` of the chart.
void showChartPage(DisplayObject& page, int index) {
  const auto pages = pagesOf(page);
  for (size_t i = 0; i < pages.size(); ++i) pages[i]->visible = static_cast<int>(i) == index;
  const int count = static_cast<int>(pages.size());
  if (auto* t = page.find("pageText"))
    t->text = std::to_string(index + 1) + " / " + std::to_string(count);
  // The arrow with no page on its side is greyed out and takes no taps, so that it is said as
  // not available too.
  for (const auto& [name, off] :
       {std::pair{"prevBtn", index == 0}, std::pair{"nextBtn", index == count - 1}})
    if (auto* b = page.find(name)) {
      b->alpha = off ? 0.4 : 1;
      b->mouseEnabled = !off;
    }
}

// The buttons and a swipe turn the pages; the page knows which one it shows by what is visible.
void wirePages(const DisplayObject::Ptr& page) {
  std::weak_ptr<DisplayObject> weak = page;
  auto turn = [weak](int by) {
    auto p = weak.lock();
    if (!p) return;
    const auto pages = pagesOf(*p);
    int now = 0;
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i]->visible) now = static_cast<int>(i);
    showChartPage(*p, std::clamp(now + by, 0, static_cast<int>(pages.size()) - 1));
  };
  if (auto* b = page->find("prevBtn")) b->onTap = [turn](platform::TapEvent&) { turn(-1); };
  if (auto* b = page->find("nextBtn")) b->onTap = [turn](platform::TapEvent&) { turn(1); };
  // A leftward swipe brings the next page, as a finger pushes a sheet aside.
  page->onSwipe = [turn](int direction) { turn(-direction); };
  showChartPage(*page, 0);
}

// The chart as a screen reader walks it: one row per line, the heading it stands under first, then
// the three reels and the pay; the notes after it.
std::shared_ptr<const platform::SpokenTable> spokenChart(rules::MachineId id,
                                                         const rules::PayChart& chart) {
  auto t = std::make_shared<platform::SpokenTable>();
  t->caption = "Pay table";
  t->columns = {"Combination", "Reel 1", "Reel 2", "Reel 3", "Pays"};
  for (const auto& line : chart.lines) {
    std::string combination = line.stepLabel;
    if (!line.note.empty()) combination += ", " + std::string(line.note);
    std::vector<std::string> row{combination};
    for (const auto& c : line.cells) row.push_back(rules::cellWords(id, c));
    row.push_back(std::to_string(line.multiple) + (line.multiple == 1 ? " bet" : " bets") +
                  (line.big ? ", big win" : ""));
    t->rows.push_back(std::move(row));
  }
  t->notes = chart.notes;
  return t;
}

}  // namespace

DisplayObject::Ptr buildPayChartPage(platform::Runtime& rt, rules::MachineId id) {
  const std::string className = std::string(rules::machineName(id)) + "Paychart";
  auto page = emptyPage(rt, className);
  if (!page) return nullptr;
  DisplayObject* rowsBox = rowsBoxOf(*page, className);

  const rules::PayChart chart = rules::payChart(id);
  page->spokenTable = spokenChart(id, chart);
  rowsBox->addChild(rowPages(chartItems(rt, id, chart)));
  rowsBox->addChild(oddsPage(id, chart));
  wirePages(page);
  return page;
}

}  // namespace machine
