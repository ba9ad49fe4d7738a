/*
 * Builds the leaderboard page as one HTML string, appended to in page order. renderLeaderboard
 * writes the head, the totals and the player's own box, then up to two tables through list, which
 * calls row for each line. The player's row belongs to exactly one table, chosen by its verified
 * flag, and is added below the others when it is not among them. Device ids do not appear in the
 * output: they are shown as short hash tags, while matching is done on the full id.
 */
#include "page.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace slots_server {

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the '&' of an entity just written is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string groupDigits(double value) {
  bool negative = value < 0;
  double a = std::fabs(value);
  // Whole hundredths, so that 0.999 does not print as "0.100".
  long double hundredths = std::roundl(static_cast<long double>(a) * 100.0L);
  // 1234.5 is 123450 hundredths: whole is 1234 and frac is 50, giving "1,234.5". The value must be
  // finite and its whole part must fit in 64 bits, or the cast is undefined.
  auto whole = static_cast<unsigned long long>(hundredths / 100.0L);
  auto frac = static_cast<unsigned>(hundredths - static_cast<long double>(whole) * 100.0L);
  std::string digits = std::to_string(whole);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: in "1234567", before index 1
    // (six left) and index 4 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  if (frac != 0) {
    char buf[12];
    // The padding keeps 5 hundredths as "05" rather than "5", which would read as five tenths.
    std::snprintf(buf, sizeof buf, "%02u", frac);
    std::string f = buf;
    // 50 becomes "5". One trim is enough, since frac is not 0 and so both digits cannot be zero.
    if (f.back() == '0') f.pop_back();
    out += '.' + f;
  }
  // A value that rounds to zero loses its sign: -0.001 prints "0", not "-0".
  return negative && (whole != 0 || frac != 0) ? "-" + out : out;
}

std::string playerTag(std::string_view deviceId) {
  // FNV-1a, 64 bits, folded to 24: a stable, short tag, not a way back to the id.
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : deviceId) {
    // Without the cast, a byte above 0x7f would be sign-extended where char is signed, and the tag
    // would differ between platforms.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  // Mixes the upper half into the lower, so that the upper bits also affect the 24 kept.
  h ^= h >> 32;
  char buf[16];
  // Six hex digits give about 16.7 million tags, so two ids can share one. A tag is for display
  // and must not serve as a key.
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(h & 0xFFFFFFu));
  return buf;
}

std::string playerLabel(std::string_view deviceId) { return "Player " + playerTag(deviceId); }

namespace {

// Leaves <main>, <body> and <html> open for renderLeaderboard to close. The class names are shared
// with row and list: "me" highlights the player, "gap" is the dotted row, "w" hides the word
// "Player" on narrow screens, and "sr" is text for screen readers only.
const char* kHead = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<title>All-time leaderboard</title>
<meta name="description" content="The all-time leaders of Quellomar Casino's play-credit slots, and your own rank among them.">
<style>
*{box-sizing:border-box}
html,body{margin:0;padding:0}
body{background:#1b0b2e linear-gradient(180deg,#3a1361 0%,#1b0b2e 60%);color:#f3e6ff;
font:clamp(13px,4.2vw,18px)/1.35 system-ui,-apple-system,"Segoe UI",Roboto,Arial,sans-serif;min-height:100vh;
padding:12px 10px 20px}
h1{margin:0 0 4px;text-align:center;font-size:1.6em;letter-spacing:.04em;color:#ffd45a;
text-shadow:0 2px 0 #7a4b00,0 0 12px rgba(255,200,60,.45);text-transform:uppercase}
.sub{text-align:center;color:#cdb4e8;font-size:.9em;margin:0 0 12px}
.you{border:2px solid #ffd45a;border-radius:12px;background:rgba(255,212,90,.12);padding:10px 12px;
margin:0 0 12px;display:flex;justify-content:space-between;align-items:baseline;gap:8px;flex-wrap:wrap}
.you b{color:#ffd45a;font-size:1.4em}
.you span{color:#f3e6ff}
table{width:100%;table-layout:fixed;border-collapse:separate;border-spacing:0 4px;font-variant-numeric:tabular-nums}
col.r{width:16%}col.l{width:15%}col.s{width:35%}
th{color:#ffd45a;font-size:.8em;text-transform:uppercase;letter-spacing:.06em;text-align:left;padding:4px 6px}
td{padding:.5em 6px;background:rgba(255,255,255,.06);white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
td:first-child{border-radius:8px 0 0 8px;color:#ffd45a;font-weight:700}
td:last-child{border-radius:0 8px 8px 0}
th.n,td.n{text-align:right}
tr.me td{background:#f5c542;color:#2a0c45;font-weight:700}
tr.me td:first-child{color:#2a0c45}
tr.gap td{background:none;text-align:center;color:#8f74ad;padding:0}
@media (max-width:400px){.w{display:none}}
.empty{text-align:center;color:#cdb4e8;padding:24px 0}
h2{margin:18px 0 2px;font-size:1.1em;color:#cdb4e8;text-transform:uppercase;letter-spacing:.06em}
.note{margin:0 0 4px;color:#cdb4e8;font-size:.8em}
.mark{color:#7be08a;font-weight:700}
.mark.u{color:#cdb4e8}
tr.me .mark{color:#2a0c45}
.sr{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}
</style></head><body><main>
<h1>All-time leaders</h1>
)";

// `label` is HTML made by the caller from escaped parts; `rank` 0 for an unverified row.
void row(std::string& out, long rank, const std::string& label, int level, bool showLevel,
         double score, bool me, bool verified) {
  // The std::string makes the + a concatenation; two plain literals cannot be added.
  out += std::string(me ? "<tr class=\"me\"" : "<tr") + " data-verified=\"" +
         (verified ? "true" : "false") + "\">";
  out += rank > 0 ? "<td>#" + escapeHtml(std::to_string(rank)) + "</td>"
                  : std::string("<td>&ndash;</td>");
  out += "<td class=\"p\">" + label +
         (verified ? "<span class=\"mark\"> &#10003;<span class=\"sr\"> verified</span></span>"
                   : "<span class=\"mark u\"> ?<span class=\"sr\"> unverified</span></span>") +
         "</td>";
  out += "<td class=\"n\">" +
         (showLevel ? escapeHtml(std::to_string(level)) : std::string("&ndash;")) + "</td>";
  out += "<td class=\"n\">" + escapeHtml(groupDigits(score)) + "</td></tr>\n";
}

const char* kTableHead =
    "<table><colgroup><col class=\"r\"><col><col class=\"l\"><col class=\"s\"></colgroup>"
    "<thead><tr><th>#</th><th>Player</th><th class=\"n\">Lvl</th>"
    "<th class=\"n\">Score</th></tr></thead><tbody>\n";

// One list's rows, and the player's own row below them when it belongs to the list but is not
// among them. `own`: the player's row in this list, if it belongs here.
void list(std::string& out, const std::vector<RankedRow>& rows, const PageData& d,
          const std::optional<RankedRow>& own, bool verified) {
  out += kTableHead;
  bool shown = false;
  for (const RankedRow& r : rows) {
    // `own` is empty when the player belongs to the other list, so nothing is highlighted here.
    // Without a stored row (`d.mine`), no listed row is taken as the player's.
    bool me = own && d.mine && r.row.deviceId == d.myDeviceId;
    shown = shown || me;
    std::string label =
        me ? "You" : "<span class=\"w\">Player </span>" + escapeHtml(playerTag(r.row.deviceId));
    row(out, verified ? r.rank : 0, label, r.row.level, true, r.row.score, me, verified);
  }
  // The dotted gap separates the player from the rows above, so it is left out when there are
  // none.
  if (own && !shown) {
    if (!rows.empty())
      out += "<tr class=\"gap\"><td colspan=\"4\">&middot; &middot; &middot;</td></tr>\n";
    // Without a stored row the level is just a placeholder 0, so a dash is shown instead.
    bool stored = d.mine.has_value();
    row(out, verified ? own->rank : 0, "You", own->row.level, stored, own->row.score, true,
        verified);
  }
  out += "</tbody></table>\n";
}

}  // namespace

std::string renderLeaderboard(const PageData& d) {
  std::string out = kHead;
  out += "<p class=\"sub\">" + escapeHtml(groupDigits(static_cast<double>(d.players))) +
         (d.players == 1 ? " verified player" : " verified players") + " &middot; " +
         escapeHtml(groupDigits(static_cast<double>(d.unverifiedPlayers))) + " unverified</p>\n";

  // The player's row: the stored one, or the address's balance, which no replay has seen.
  RankedRow me = d.mine ? *d.mine : RankedRow{0, {d.myDeviceId, d.pathBalance, 0, false}};
  // False when there is no stored row, so the placeholder rank 0 is not printed as a rank.
  bool verified = me.row.verified;
  out += "<div class=\"you\"><span>You &middot; " + escapeHtml(playerLabel(d.myDeviceId)) +
         "</span><span>" +
         (verified ? "Rank <b>#" + escapeHtml(std::to_string(me.rank)) + "</b>"
                   : std::string("<b>Unverified</b>")) +
         "</span><span><b>" + escapeHtml(groupDigits(me.row.score)) + "</b> credits</span></div>\n";

  // The message replaces the table only if it would have no rows: a verified player still gets a
  // row when `top` is empty.
  if (d.top.empty() && !verified) out += "<p class=\"empty\">No verified scores yet.</p>\n";
  else list(out, d.top, d, verified ? std::optional(me) : std::nullopt, true);

  // The unverified list only where it lists someone: the player, or others.
  if (!verified || !d.unverified.empty()) {
    out +=
        "<h2>Unverified</h2>\n<p class=\"note\">Scores the server has not replayed from dealt "
        "play. They hold no rank.</p>\n";
    // The reverse of the choice made for the verified table, so the player is listed once.
    list(out, d.unverified, d, verified ? std::nullopt : std::optional(me), false);
  }
  out += "</main></body></html>\n";
  return out;
}

}  // namespace slots_server
