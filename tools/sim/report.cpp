#include "report.h"

#include <algorithm>
#include <cmath>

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
