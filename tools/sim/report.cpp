#include "report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/format.h"
#include "rules/machine_rules.h"
#include "rules/machine_stats.h"
#include "shell/lobby.h"

namespace sim {

using platform::Json;

namespace {

constexpr double z95 = 1.959963984540054;
constexpr double minHitsToFlag = 5;  // fewer hits: the normal interval means nothing yet

// The q-quantile of sorted values, linearly between neighbours.
double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const size_t i = static_cast<size_t>(pos);
  const double f = pos - static_cast<double>(i);
  return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

Json pair(double a, double b) {
  Json j;
  j.push(a);
  j.push(b);
  return j;
}

// Mean and its 95 % interval from the sums of n samples.
struct Estimate {
  double mean = 0, low = 0, high = 0;
};
Estimate estimate(double n, double sum, double square) {
  Estimate e;
  if (n <= 0) return e;
  e.mean = sum / n;
  const double var = n > 1 ? std::max(0.0, (square - n * e.mean * e.mean) / (n - 1)) : 0;
  const double half = z95 * std::sqrt(var / n);
  e.low = e.mean - half;
  e.high = e.mean + half;
  return e;
}

// One award of a machine: a line of its pay chart, a wheel prize (its sectors of the same bets
// together) or the jackpot sector; its exact chance a paid spin and the paid spins it came to.
struct Award {
  std::string what;
  double bets;  // 0 for the jackpot, whose amount grows
  double chance;
  double observed;
};

std::vector<Award> awardsOf(rules::MachineId id, const MachineTally& t,
                            const rules::MachineStats& st) {
  std::vector<Award> awards;
  const rules::PayChart chart = rules::payChart(id);
  const std::vector<double> chances = rules::lineChances(id);
  for (size_t i = 0; i < chart.lines.size(); ++i) {
    const rules::PayChartLine& line = chart.lines[i];
    std::string what = "pay line " + std::to_string(i + 1) + ":";
    for (const rules::ChartCell& cell : line.cells) what += " " + rules::cellWords(id, cell) + ",";
    what.pop_back();
    if (!line.note.empty()) what += " (" + std::string(line.note) + ")";
    const auto hit = t.lineHits.find(static_cast<int>(i));
    awards.push_back({what, static_cast<double>(line.multiple), chances[i],
                      hit == t.lineHits.end() ? 0 : hit->second});
  }
  const auto& sectors = rules::wheelSectors(rules::machineRules(id).wheel);
  std::map<int, int> byPrize;
  int jackpots = 0;
  for (const rules::WheelSector& s : sectors)
    if (s.jackpot) ++jackpots;
    else ++byPrize[s.prizeBets];
  const double perSector = st.wheelChance / static_cast<double>(sectors.size());
  for (const auto& [bets, n] : byPrize) {
    const auto hit = t.wheelPrizeHits.find(bets);
    awards.push_back({"wheel prize of " + std::to_string(bets) + " bets", static_cast<double>(bets),
                      perSector * n, hit == t.wheelPrizeHits.end() ? 0 : hit->second});
  }
  if (jackpots > 0) awards.push_back({"wheel jackpot", 0, perSector * jackpots, t.jackpotSectors});
  return awards;
}

Json oneIn(double chance) { return chance > 0 ? Json(1 / chance) : Json(); }

// The largest award of a fixed size (the jackpot's grows) with how often it came, and every award
// that never came in the run, each with its exact odds: what a run of this length cannot vouch for.
void addAwards(Json& j, rules::MachineId id, const MachineTally& t, const rules::MachineStats& st) {
  const std::vector<Award> awards = awardsOf(id, t, st);
  double largest = 0;
  for (const Award& a : awards)
    if (a.chance > 0) largest = std::max(largest, a.bets);
  Json top, what, missed;
  what.array();
  missed.array();
  double chance = 0, observed = 0;
  for (const Award& a : awards) {
    if (a.chance > 0 && a.bets == largest) {
      what.push(a.what);
      chance += a.chance;
      observed += a.observed;
    }
    if (a.observed == 0) {
      Json m;
      m.set("award", a.what);
      m.set("bets", a.bets);
      m.set("chance", a.chance);
      m.set("one_in", oneIn(a.chance));
      missed.push(m);
    }
  }
  top.set("bets", largest);
  top.set("awards", what);
  top.set("chance", chance);
  top.set("one_in", oneIn(chance));
  top.set("observed", observed);
  top.set("expected", chance * t.spins);
  j.set("largest_win", top);
  j.set("largest_spin_bets", t.largestSpinBets);
  j.set("awards_not_hit", missed);
}

Json machineJson(rules::MachineId id, const MachineTally& t) {
  const rules::MachineStats st = rules::machineStats(id);
  const rules::MachineRules& m = rules::machineRules(id);
  const double prizes = st.wheelChance * rules::meanWheelPrize(m.wheel, 0);
  // Multipliers, doubled-win periods, the jackpot's growth and whether a crazy respin may follow
  // come by the game's flow, not the draw: the exact figures take the flow as it came. The pick
  // and the doubling pay the mean own win times the extra of those that came; the jackpot pays its
  // sector's chance times the mean jackpot on the screen at each spin; the respin pays the mean
  // own win it may pay again (one within the limit once doubled and multiplied) on every spin
  // whose count-up left it free, and a respin that another count-up started what it paid.
  const double jackpotBets = t.spins > 0 ? t.jackpotBets / t.spins : rules::jackpotBetsForRtp;
  const double withJackpot = st.wheelChance * rules::meanWheelPrize(m.wheel, jackpotBets);
  double respins = 0, respinsDoubled = 0;
  for (auto& [factor, n] : t.respinsFree) respins += n * rules::respinMean(st, factor);
  for (auto& [factor, n] : t.respinsFreeDoubled)
    respinsDoubled += n * rules::respinMean(st, factor);
  const double perSpin = t.spins > 0 ? 1 / t.spins : 0;
  const double exact[sourceCount] = {
      t.spins > 0 ? st.rtpOwn + (respins + t.otherRespinPay) * perSpin : st.rtpBase,
      prizes,
      withJackpot - prizes,
      st.rtpOwn * t.multiplierWeight * perSpin,
      (st.rtpOwn * t.doubledSpins + respinsDoubled) * perSpin,
      0};
  Json j;
  j.set("spins", t.spins);
  Json sources;
  sources.object();
  double exactTotal = 0;
  bool anyFlag = false;
  for (int s = 0; s < sourceCount; ++s) {
    const Estimate e = estimate(t.spins, t.sum[s], t.square[s]);
    const bool flagged = t.hits[s] >= minHitsToFlag && (exact[s] < e.low || exact[s] > e.high);
    anyFlag = anyFlag || flagged;
    exactTotal += exact[s];
    Json src;
    src.set("observed", e.mean);
    src.set("ci95", pair(e.low, e.high));
    src.set("exact", exact[s]);
    src.set("hits", t.hits[s]);
    src.set("flagged", flagged);
    sources.set(sourceNames[s], src);
  }
  const Estimate all = estimate(t.spins, t.sum[sourceCount], t.square[sourceCount]);
  j.set("rtp_observed", all.mean);
  j.set("ci95", pair(all.low, all.high));
  j.set("rtp_exact", exactTotal);
  j.set("rtp_exact_rules", st.rtpTotal);
  j.set("flagged", anyFlag || (t.hits[sourceCount] >= minHitsToFlag &&
                               (exactTotal < all.low || exactTotal > all.high)));
  j.set("staked", t.staked);
  j.set("returned", t.returned);
  j.set("sources", sources);
  addAwards(j, id, t, st);
  return j;
}

Json percentiles(const std::vector<double>& v) {
  Json j;
  j.set("p5", quantile(v, 0.05));
  j.set("p25", quantile(v, 0.25));
  j.set("p50", quantile(v, 0.5));
  j.set("p75", quantile(v, 0.75));
  j.set("p95", quantile(v, 0.95));
  double sum = 0;
  for (double x : v) sum += x;
  j.set("mean", v.empty() ? 0 : sum / static_cast<double>(v.size()));
  return j;
}

// Each machine played: its returns against the exact figures.
void addMachines(Json& r, const std::array<MachineTally, machineCount>& tally) {
  Json machines;
  machines.object();
  for (rules::MachineId id : rules::allMachines) {
    const MachineTally& t = tally[static_cast<size_t>(id) - 1];
    if (t.spins > 0) machines.set(std::string(rules::machineName(id)), machineJson(id, t));
  }
  r.set("machines", machines);
}

// Balance and level over spins, at the same checkpoints for every player.
void addOverSpins(Json& r, const SimOptions& o, const std::vector<PlayerResult>& players) {
  Json balance, levelSpins;
  balance.array();
  levelSpins.array();
  for (int c = 0; c <= balanceCheckpoints; ++c) {
    std::vector<double> b, l;
    for (const PlayerResult& p : players)
      if (static_cast<size_t>(c) < p.balanceAt.size()) {
        b.push_back(p.balanceAt[static_cast<size_t>(c)]);
        l.push_back(p.levelAt[static_cast<size_t>(c)]);
      }
    Json at = percentiles(b);
    at.set("spin", std::floor(static_cast<double>(o.spins) * c / balanceCheckpoints));
    balance.push(at);
    Json lv = percentiles(l);
    lv.set("spin", std::floor(static_cast<double>(o.spins) * c / balanceCheckpoints));
    levelSpins.push(lv);
  }
  r.set("balance_over_spins", balance);
  r.set("level_over_spins", levelSpins);
}

// Level over play time, over the players who played that long.
void addOverMinutes(Json& r, const std::vector<PlayerResult>& players) {
  Json levelTime;
  levelTime.array();
  for (size_t k = 0;; ++k) {
    std::vector<double> l;
    for (const PlayerResult& p : players)
      if (k < p.levelAtMinute.size()) l.push_back(p.levelAtMinute[k]);
    if (l.empty() || (k > 0 && l.size() * 2 < players.size())) break;
    Json at = percentiles(l);
    at.set("minute", static_cast<double>(k) * levelMinuteStep);
    at.set("players", static_cast<int>(l.size()));
    levelTime.push(at);
  }
  r.set("level_over_minutes", levelTime);
}

// The spins each player needed to unlock each machine of the lobby.
void addUnlocks(Json& r, const std::vector<PlayerResult>& players) {
  Json unlocks;
  unlocks.array();
  for (size_t i = 0; i < shell::lobbyIcons.size(); ++i) {
    std::vector<double> at;
    for (const PlayerResult& p : players)
      if (p.spinsToUnlock[i] >= 0) at.push_back(p.spinsToUnlock[i]);
    Json u;
    u.set("machine", std::string(rules::machineName(shell::lobbyIcons[i].machine)));
    u.set("level", shell::lobbyIcons[i].unlockLevel);
    u.set("players_reached", static_cast<double>(at.size()) /
                                 static_cast<double>(std::max<size_t>(1, players.size())));
    u.set("median_spins", at.empty() ? Json() : Json(quantile(at, 0.5)));
    unlocks.push(u);
  }
  r.set("spins_to_unlock", unlocks);
}

// The gifts and the other credits, per player.
void addCredits(Json& r, const std::vector<PlayerResult>& players, double spins) {
  double gifts = 0, needed = 0, levelUp = 0, giftCredits = 0, hourly = 0, picks = 0, videos = 0,
         doubles = 0;
  for (const PlayerResult& p : players) {
    gifts += p.gifts;
    needed += p.gifts > 0 ? 1 : 0;
    levelUp += p.levelUpCredits;
    giftCredits += p.giftCredits;
    hourly += p.hourlyCredits;
    picks += p.multiplierPicks;
    videos += p.videosWatched;
    doubles += p.doublesPlayed;
  }
  const double n = std::max<double>(1, static_cast<double>(players.size()));
  Json g;
  g.set("gifts", gifts);
  g.set("players_needing_gift", needed / n);
  g.set("gifts_per_1000_spins", spins > 0 ? 1000 * gifts / spins : 0);
  r.set("gift", g);
  Json other;
  other.set("level_up_per_player", levelUp / n);
  other.set("gift_per_player", giftCredits / n);
  other.set("hourly_bonus_per_player", hourly / n);
  other.set("multiplier_picks_per_player", picks / n);
  other.set("videos_per_player", videos / n);
  other.set("doubles_per_player", doubles / n);
  r.set("other_credits", other);
}

}  // namespace

Json buildReport(const SimOptions& o, const std::vector<PlayerResult>& players,
                 const RunFacts& facts) {
  Json r;
  r.set("mode", o.monkey ? "monkey" : o.policy == Policy::plain ? "plain" : "player");
  r.set("players", static_cast<int>(players.size()));
  r.set("threads", facts.threads);
  r.set("seed", platform::formatPlain(static_cast<double>(o.seed)));
  if (o.policy == Policy::plain && !o.monkey) {
    r.set("machine", std::string(rules::machineName(o.machine)));
    r.set("bet", o.bet);
  }
  double spins = 0, virtualMs = 0;
  int violations = 0;
  std::array<MachineTally, machineCount> tally{};
  Json seeds, failures;
  seeds.array();
  failures.array();
  for (const PlayerResult& p : players) {
    spins += static_cast<double>(p.spins);
    virtualMs += p.virtualMs;
    violations += p.ledgerViolations;
    if (p.ledgerViolations > 0) seeds.push(platform::formatPlain(static_cast<double>(p.seed)));
    for (const auto& f : p.failures) failures.push(f);
    for (int m = 0; m < machineCount; ++m)
      tally[static_cast<size_t>(m)].add(p.machines[static_cast<size_t>(m)]);
  }
  r.set("spins", spins);
  r.set("seconds", facts.seconds);
  r.set("spins_per_second", facts.seconds > 0 ? spins / facts.seconds : 0);
  r.set("cpu_seconds", facts.cpuSeconds);
  r.set("virtual_hours", virtualMs / 3600000);
  r.set("ledger_violations", violations);
  r.set("ledger_violation_seeds", seeds);
  r.set("failures", failures);
  if (o.monkey) return r;

  addMachines(r, tally);
  addOverSpins(r, o, players);
  addOverMinutes(r, players);
  addUnlocks(r, players);
  addCredits(r, players, spins);
  return r;
}

}  // namespace sim
