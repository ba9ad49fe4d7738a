// The report as one HTML page: tables and inline SVG plots, no script and nothing fetched, laid
// out to be read on a phone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "report.h"

namespace sim {

using platform::Json;

namespace {

// Uses significant digits, not decimals: with the default 4, 0.95432 becomes 0.9543, but 1234567
// becomes 1.235e+06. Counts are therefore passed with 8 to 12 digits, so that they print in full.
std::string fmt(double v, int digits = 4) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

// Goes once through the input and appends to a new string, so the ampersand of an entity just
// written is not escaped again. Quotes pass through unchanged: the result belongs between tags,
// not inside an attribute value.
std::string esc(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

// A plot area of 320 x 200 units with margins, x and y mapped from data ranges.
struct Plot {
  // The data ranges. They stay the first members and in this order, because percentilePlot fills
  // them by position; frame, line and band all map through them, so they must be final before the
  // first of these is called.
  double x0, x1, y0, y1;
  static constexpr double W = 340, H = 210, L = 48, R = 18, T = 10, B = 28;
  // With these margins x0 lands on 48 and x1 on 322. A range of no width, such as a single row,
  // puts its points on the left edge instead of dividing by zero.
  double px(double x) const { return L + (x1 > x0 ? (x - x0) / (x1 - x0) : 0) * (W - L - R); }
  // SVG's y grows downwards, so the fraction is subtracted from the bottom edge: y0 lands on 182
  // and y1 on 10.
  double py(double y) const { return H - B - (y1 > y0 ? (y - y0) / (y1 - y0) : 0) * (H - T - B); }
  // Leaves the svg element open: the caller appends its bands and lines, then the closing tag.
  std::string frame(const std::string& xLabel) const {
    std::string s = "<svg viewBox=\"0 0 " + fmt(W) + " " + fmt(H) + "\" role=\"img\">";
    s += "<rect x=\"" + fmt(L) + "\" y=\"" + fmt(T) + "\" width=\"" + fmt(W - L - R) +
         "\" height=\"" + fmt(H - T - B) + "\" class=\"area\"/>";
    // Five labels on each axis, at the quarters of the range: 0 to 1000 gives 0, 250, 500, 750 and
    // 1000.
    for (int i = 0; i <= 4; ++i) {
      const double y = y0 + (y1 - y0) * i / 4, x = x0 + (x1 - x0) * i / 4;
      s += "<text x=\"" + fmt(L - 3) + "\" y=\"" + fmt(py(y) + 3) + "\" class=\"ty\">" + fmt(y, 3) +
           "</text>";
      s += "<text x=\"" + fmt(px(x)) + "\" y=\"" + fmt(H - B + 12) + "\" class=\"tx\">" +
           fmt(x, 3) + "</text>";
    }
    s += "<text x=\"" + fmt((L + W) / 2) + "\" y=\"" + fmt(H - 3) + "\" class=\"tx\">" +
         esc(xLabel) + "</text>";
    return s;
  }
  std::string line(const std::vector<std::pair<double, double>>& pts,
                   const std::string& cls) const {
    std::string d;
    // The first point moves the pen and the later ones draw to it. Six digits keep three decimals
    // of a coordinate such as 123.456, where the default four would round it to 123.5 and make the
    // curve jagged.
    for (const auto& [x, y] : pts)
      d += (d.empty() ? "M" : "L") + fmt(px(x), 6) + "," + fmt(py(y), 6);
    return "<path d=\"" + d + "\" class=\"" + cls + "\"/>";
  }
  // One closed outline: along the lower curve from left to right, back along the upper one, then Z
  // joins the end to the start.
  std::string band(const std::vector<std::pair<double, double>>& lo,
                   const std::vector<std::pair<double, double>>& hi, const std::string& cls) const {
    std::string d;
    for (const auto& [x, y] : lo)
      d += (d.empty() ? "M" : "L") + fmt(px(x), 6) + "," + fmt(py(y), 6);
    // Backwards, so that the outline does not cross itself: lower points a, b are followed by
    // upper b, a. In forward order the filled shape would be a twisted bow.
    for (auto it = hi.rbegin(); it != hi.rend(); ++it)
      d += "L" + fmt(px(it->first), 6) + "," + fmt(py(it->second), 6);
    return "<path d=\"" + d + "Z\" class=\"" + cls + "\"/>";
  }
};

using Series = std::vector<std::pair<double, double>>;

Series series(const Json& rows, const std::string& x, const std::string& y) {
  Series s;
  for (const auto& r : rows.asArray()) s.emplace_back(r.num(x, 0), r.num(y, 0));
  return s;
}

// Takes the rows that percentiles() in report.cpp made, with x naming the field of the horizontal
// axis. The result is empty when there are no rows, and the section then shows its heading alone.
std::string percentilePlot(const Json& rows, const std::string& x, const std::string& xLabel) {
  if (rows.asArray().empty()) return "";
  // Starts with the ends inverted, so that the first row replaces all four whatever its values
  // are.
  Plot p{1e300, -1e300, 1e300, -1e300};
  for (const auto& r : rows.asArray()) {
    p.x0 = std::min(p.x0, r.num(x, 0));
    p.x1 = std::max(p.x1, r.num(x, 0));
    // p5 and p95 are enough for the vertical range, since the other plotted quantiles of the same
    // values lie between them.
    p.y0 = std::min(p.y0, r.num("p5", 0));
    p.y1 = std::max(p.y1, r.num("p95", 0));
  }
  // When all values are equal, for example every level still 1, the axis runs from 1 to 2. Without
  // this the five labels would print the same number on the same spot.
  if (p.y1 <= p.y0) p.y1 = p.y0 + 1;
  std::string s = p.frame(xLabel);
  // Later shapes paint over earlier ones: the wide band goes first, then the narrow one, and the
  // median last, or it would be hidden.
  s += p.band(series(rows, x, "p5"), series(rows, x, "p95"), "outer");
  s += p.band(series(rows, x, "p25"), series(rows, x, "p75"), "inner");
  s += p.line(series(rows, x, "p50"), "median");
  return s +
         "</svg><p class=\"key\">median line; dark band 25–75 %, light band 5–95 % of the "
         "players</p>";
}

// Each machine's observed return with its interval, and the exact figure as a tick.
std::string returnPlot(const Json& machines) {
  const auto& all = machines.asObject();
  if (all.empty()) return "";
  double lo = 1e300, hi = -1e300;
  for (const auto& [name, m] : all) {
    // The observed mean needs no look of its own: estimate() centres the interval on it. The exact
    // figure may lie outside the interval, so it is included.
    lo = std::min({lo, m["ci95"].asArray()[0].asNumber(), m.num("rtp_exact", 0)});
    hi = std::max({hi, m["ci95"].asArray()[1].asNumber(), m.num("rtp_exact", 0)});
  }
  // A tenth of the range on each side: 0.90 to 1.10 is drawn as 0.88 to 1.12. The minimum of 0.01
  // also keeps hi above lo when all figures coincide, which the division in px relies on.
  const double pad = std::max(0.01, (hi - lo) * 0.1);
  lo -= pad;
  hi += pad;
  const double rowH = 22, L = 80, W = 340, R = 10;
  // The height grows with the machines, 22 units a row, and 30 remain for the axis labels: three
  // machines give 96, with rows at 14, 36 and 58 and the labels at 92.
  const double H = rowH * static_cast<double>(all.size()) + 30;
  auto px = [&](double v) { return L + (v - lo) / (hi - lo) * (W - L - R); };
  std::string s = "<svg viewBox=\"0 0 " + fmt(W) + " " + fmt(H) + "\" role=\"img\">";
  double y = 14;
  for (const auto& [name, m] : all) {
    const double a = m["ci95"].asArray()[0].asNumber(), b = m["ci95"].asArray()[1].asNumber();
    const std::string cls = m["flagged"].asBool() ? "bad" : "ok";
    s += "<text x=\"" + fmt(L - 4) + "\" y=\"" + fmt(y + 4) + "\" class=\"ty\">" + esc(name) +
         "</text>";
    s += "<line x1=\"" + fmt(px(a), 6) + "\" x2=\"" + fmt(px(b), 6) + "\" y1=\"" + fmt(y) +
         "\" y2=\"" + fmt(y) + "\" class=\"ci " + cls + "\"/>";
    s += "<circle cx=\"" + fmt(px(m.num("rtp_observed", 0)), 6) + "\" cy=\"" + fmt(y) +
         "\" r=\"3\" class=\"" + cls + "\"/>";
    s += "<line x1=\"" + fmt(px(m.num("rtp_exact", 0)), 6) + "\" x2=\"" +
         fmt(px(m.num("rtp_exact", 0)), 6) + "\" y1=\"" + fmt(y - 7) + "\" y2=\"" + fmt(y + 7) +
         "\" class=\"exact\"/>";
    y += rowH;
  }
  for (int i = 0; i <= 4; ++i) {
    const double v = lo + (hi - lo) * i / 4;
    s += "<text x=\"" + fmt(px(v)) + "\" y=\"" + fmt(H - 4) + "\" class=\"tx\">" + fmt(v, 3) +
         "</text>";
  }
  return s +
         "</svg><p class=\"key\">dot: observed return per credit staked, bar: its 95 % interval, "
         "tick: the exact figure; red: flagged</p>";
}

std::string machineTable(const Json& machines) {
  std::string s;
  for (const auto& [name, m] : machines.asObject()) {
    s += "<h3>" + esc(name) +
         (m["flagged"].asBool() ? " <span class=\"flag\">flagged</span>" : "") + "</h3>";
    // The spin count gets 10 digits; with the default 4, a count of 123456 would read 1.235e+05.
    s += "<p>" + fmt(m.num("spins", 0), 10) + " spins; return " + fmt(m.num("rtp_observed", 0)) +
         " [" + fmt(m["ci95"].asArray()[0].asNumber()) + ", " +
         fmt(m["ci95"].asArray()[1].asNumber()) + "], exact " + fmt(m.num("rtp_exact", 0)) + "</p>";
    s += "<table><tr><th>source</th><th>observed</th><th>95 %</th><th>exact</th></tr>";
    for (const auto& [src, v] : m["sources"].asObject()) {
      const bool f = v["flagged"].asBool();
      s += std::string("<tr") + (f ? " class=\"flag\"" : "") + "><td>" + esc(src) + "</td><td>" +
           fmt(v.num("observed", 0)) + "</td><td>" + fmt(v["ci95"].asArray()[0].asNumber()) +
           " – " + fmt(v["ci95"].asArray()[1].asNumber()) + "</td><td>" + fmt(v.num("exact", 0)) +
           "</td></tr>";
    }
    s += "</table>";
    // Several awards may share the largest size; addAwards has already summed their chances and
    // hits, so this line speaks of them together.
    const Json& top = m["largest_win"];
    s += "<p>Largest win " + fmt(top.num("bets", 0), 10) +
         " bets: " + fmt(top.num("observed", 0), 10) + " times, 1 in " +
         fmt(top.num("one_in", 0), 8) + " (expected " + fmt(top.num("expected", 0)) +
         "); the most a spin returned " + fmt(m.num("largest_spin_bets", 0), 10) + " bets.</p>";
    const auto& missed = m["awards_not_hit"].asArray();
    // Goes on to the next machine, so anything to be shown for every machine must be added above
    // this line.
    if (missed.empty()) continue;
    s += "<table><tr><th>award not hit</th><th>bets</th><th>1 in</th></tr>";
    // An award whose chance is zero has a null one_in and reads "never", instead of passing for
    // odds of 1 in 0.
    for (const Json& a : missed)
      s +=
          "<tr><td>" + esc(a.str("award")) + "</td><td>" + fmt(a.num("bets", 0), 10) + "</td><td>" +
          (a["one_in"].isNull() ? std::string("never") : fmt(a.num("one_in", 0), 8)) + "</td></tr>";
    s += "</table>";
  }
  return s;
}

// One row of a two-column table of facts.
std::string factRow(const std::string& k, const std::string& v) {
  // Both cells are escaped here, so callers pass plain text: markup would show up literally, and
  // text escaped beforehand would be escaped twice.
  return "<tr><td>" + esc(k) + "</td><td>" + esc(v) + "</td></tr>";
}

// The sections that a run over machines has: returns, plots, unlocks, gifts, sources.
std::string machineSections(const Json& r) {
  std::string s;
  // Appends straight to s, so it may be called only between the opening and the closing tag of a
  // two-column table.
  auto fact = [&](const std::string& k, const std::string& v) { s += factRow(k, v); };
  s += "<h2>Return per machine</h2>" + returnPlot(r["machines"]);
  s += "<h2>Balance over spins</h2>" + percentilePlot(r["balance_over_spins"], "spin", "spins");
  // These rows end once fewer than half of the players played that long: of 10 players, 5 still
  // make a row and 4 do not. The curve may thus stop before the longest play time.
  s += "<h2>Level over play time</h2>" +
       percentilePlot(r["level_over_minutes"], "minute", "virtual minutes");
  s += "<h2>Level over spins</h2>" + percentilePlot(r["level_over_spins"], "spin", "spins");
  s += "<h2>Unlocks</h2><table><tr><th>machine</th><th>level</th><th>players</th><th>median "
       "spins</th></tr>";
  // players_reached is a fraction, shown as a percentage. The median counts only the players who
  // unlocked the machine, and is null, shown as a dash, when nobody did.
  for (const auto& u : r["spins_to_unlock"].asArray())
    s += "<tr><td>" + esc(u.str("machine")) + "</td><td>" + fmt(u.num("level", 0)) + "</td><td>" +
         fmt(100 * u.num("players_reached", 0), 3) + " %</td><td>" +
         (u["median_spins"].isNull() ? std::string("–") : fmt(u.num("median_spins", 0), 8)) +
         "</td></tr>";
  s += "</table>";
  const Json& g = r["gift"];
  s += "<h2>Gift and other credits</h2><table class=\"facts\">";
  fact("no-credits gifts", fmt(g.num("gifts", 0), 10) + " (" +
                               fmt(g.num("gifts_per_1000_spins", 0), 3) + " per 1000 spins; " +
                               fmt(100 * g.num("players_needing_gift", 0), 3) + " % of players)");
  // The report's own keys serve as labels, so a credit added to other_credits gets its row without
  // a change here.
  for (const auto& [k, v] : r["other_credits"].asObject()) fact(k, fmt(v.asNumber(), 6));
  s += "</table><h2>Sources of return</h2>" + machineTable(r["machines"]);
  return s;
}

// The page's head and style sheet: one string, its rules a line each.
// clang-format off
constexpr const char* pageHead =
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>Simulation report</title><style>"
      "body{font:15px/1.4 system-ui,sans-serif;margin:0 auto;max-width:720px;padding:12px;color:#222;background:#fafafa}"
      "h1{font-size:1.3em}h2{font-size:1.1em;margin-top:1.6em;border-bottom:1px solid #ccc}h3{font-size:1em;margin:1em 0 .2em}"
      "svg{width:100%;height:auto;background:#fff}table{border-collapse:collapse;width:100%;font-size:.9em}"
      "td,th{padding:3px 5px;border-bottom:1px solid #e4e4e4;text-align:right}td:first-child,th:first-child{text-align:left}"
      ".area{fill:#fff;stroke:#bbb}.tx{font-size:9px;text-anchor:middle;fill:#555}.ty{font-size:9px;text-anchor:end;fill:#555}"
      ".outer{fill:#cfe0f5}.inner{fill:#8fb6e6}.median{fill:none;stroke:#123f7a;stroke-width:1.6}"
      ".ci{stroke-width:3}.ci.ok{stroke:#7aa7d9}.ci.bad{stroke:#d96a6a}circle.ok{fill:#123f7a}circle.bad{fill:#a00}"
      ".exact{stroke:#000;stroke-width:1.5}.key{font-size:.8em;color:#555;margin:.2em 0 1em}"
      ".flag{color:#a00;font-weight:600}.facts td{text-align:left}</style></head><body>";
// clang-format on

}  // namespace

// Reads nothing but the JSON of buildReport, so a key renamed there must be renamed here too.
std::string reportHtml(const Json& r) {
  std::string s = pageHead;
  s += "<h1>Simulation report</h1><table class=\"facts\">";
  auto fact = [&](const std::string& k, const std::string& v) { s += factRow(k, v); };
  // buildReport sets the machine and the bet only for a plain run that is not a monkey's; other
  // modes show the mode alone.
  fact("mode", r.str("mode") + (r["machine"].isNull() ? ""
                                                      : " on " + r.str("machine") + " at bet " +
                                                            fmt(r.num("bet", 0))));
  fact("players", fmt(r.num("players", 0), 10));
  fact("spins", fmt(r.num("spins", 0), 12));
  // The seed is stored as text, unlike the other figures, hence str and no fmt, which would round
  // it.
  fact("seed", r.str("seed"));
  fact("threads", fmt(r.num("threads", 0)));
  fact("speed",
       fmt(r.num("spins_per_second", 0), 6) + " spins/s (" + fmt(r.num("seconds", 0), 3) + " s)");
  fact("virtual play time", fmt(r.num("virtual_hours", 0), 6) + " h");
  fact("ledger violations", fmt(r.num("ledger_violations", 0), 10));
  s += "</table>";
  if (!r["failures"].asArray().empty()) {
    s += "<h2 class=\"flag\">Failures</h2><ul>";
    // A failure may carry the text of an exception, so it is escaped like any other outside text.
    for (const auto& f : r["failures"].asArray()) s += "<li>" + esc(f.asString()) + "</li>";
    s += "</ul>";
  }
  // A monkey's report ends before the machines and the sections after them are added, so this one
  // test covers every key that machineSections reads.
  if (!r["machines"].isNull()) s += machineSections(r);
  return s + "</body></html>\n";
}

}  // namespace sim
