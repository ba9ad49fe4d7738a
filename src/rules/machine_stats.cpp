/*
 * Enumerates the draws of a spin instead of sampling them: the two per-spin draws are collapsed
 * into weighted cases, each holding three independent reel distributions, and the statistics sum
 * products of those chances. Fractions stay exact until a case or a distribution is handed out;
 * the sums over whole spins then run in double. machineStats() and lineChances() walk the same
 * nested loops, one through arrays of pays, the other through the pay table's entries. The
 * functions here keep no state between calls, so each call builds its cases anew.
 */
#include "rules/machine_stats.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "rules/pay_table.h"

namespace rules {

namespace {

// Chances are kept as exact fractions while they are built, so that the printed odds carry no
// rounding of their own; they become doubles only when handed out.
struct Q {
  long long n = 0, d = 1;
};
// A zero numerator comes out as 0/1, because gcd(0, d) is d; the fallback serves only 0/0.
Q reduce(long long n, long long d) {
  const long long g = std::gcd(n, d);
  return g ? Q{n / g, d / g} : Q{0, 1};
}
// Works over the least common denominator to keep the products small: 1/200 + 1/100 has g = 100
// and gives (1 + 2) / 200.
Q operator+(Q a, Q b) {
  const long long g = std::gcd(a.d, b.d);
  return reduce(a.n * (b.d / g) + b.n * (a.d / g), a.d / g * b.d);
}
// Cancels crosswise before multiplying, so the products stay small and reduced inputs give a
// reduced result: 2/3 * 3/4 becomes 1/2 * 1/1.
Q operator*(Q a, Q b) {
  const Q x = reduce(a.n, b.d), y = reduce(b.n, a.d);
  return Q{x.n * y.n, x.d * y.d};
}
double toDouble(Q q) { return static_cast<double>(q.n) / static_cast<double>(q.d); }

using ExactDistribution = std::map<double, Q>;

// A value not yet in the map starts as 0/1. Doubles can serve as keys because multiples of 0.5 are
// exact, so equal stops meet in one entry.
void add(ExactDistribution& into, double value, Q p) {
  if (p.n > 0) into[value] = into[value] + p;
}

StopDistribution toVector(const ExactDistribution& m) {
  StopDistribution out;
  for (const auto& [v, p] : m) out.emplace_back(v, toDouble(p));
  return out;
}

// Uniform over 0, 0.5, ..., top: inner values 1 / (2 top), the two ends half that.
void addBase(ExactDistribution& into, double top, Q p) {
  // A top of 8.5 gives 17 steps and 18 values: 16 inner ones at 1/17 and two ends at 1/34,
  // together 1. The top must be above 0, as steps is a divisor.
  const int steps = static_cast<int>(std::lround(top * 2));
  for (int k = 0; k <= steps; ++k)
    add(into, k * 0.5, p * Q{1, (k == 0 || k == steps) ? 2LL * steps : steps});
}

// The weights add up to 1: 99 values at 1/100 and two at 1/200. A value outside 0..100 cannot be
// drawn and weighs 0.
Q exactWeight(int value) {
  if (value < 0 || value > 100) return {0, 1};
  return (value == 0 || value == 100) ? Q{1, 200} : Q{1, 100};
}

// The upTo bounds are cumulative percentages, so a range's share is its bound less the one before:
// bounds 30 and 100 give 30/100 and 70/100. They must rise and end at 100 for the chances to total
// 1.
ExactDistribution exactBase(MachineId id) {
  ExactDistribution d;
  long long from = 0;
  for (const BaseRange& r : machineRules(id).baseTops) {
    const long long upTo = std::lround(r.upTo);
    addBase(d, r.top, reduce(upTo - from, 100));
    from = upTo;
  }
  return d;
}

ExactDistribution exactStop(MachineId id, int reel, int oddRandom, int oddWinRandom) {
  // The win draw is a gate: at forcedBelow or above no band is looked up, and the reel falls back
  // to the base draw, just as when no band matches.
  const Band* band = oddWinRandom < forcedBelow ? bandFor(id, oddRandom) : nullptr;
  if (!band) return exactBase(id);
  const BandValue& give = reel == 3 ? band->reel3 : band->reels12;
  ExactDistribution d;
  switch (give.kind) {
    case BandValue::Kind::baseDraw: return exactBase(id);
    case BandValue::Kind::fixed: add(d, give.value, {1, 1}); break;
    case BandValue::Kind::evenChoice:
      add(d, give.value, {1, 2});
      add(d, give.other, {1, 2});
      break;
  }
  return d;
}

struct ExactCase {
  Q weight;
  std::array<ExactDistribution, 3> reels;
};

// Pairs (oddRandom, oddWinRandom) whose three reel distributions are the same are merged: the
// band row they fall in (or none) decides everything the reels read.
std::vector<ExactCase> exactCases(MachineId id) {
  // Keyed by the band's index in the machine's list, with -1 for spins that no band governs.
  std::map<int, ExactCase> byRow;
  // Weights summed as whole units of 1 / 40000 (a pair's weight is 1, 2 or 4 of them), made a
  // fraction once at the end.
  std::map<int, long long> units;
  // Twice the percentage weight, so one draw totals 99 * 2 + 2 = 200 units and a pair of draws 200
  // * 200 = 40000.
  auto unitsOf = [](int value) { return (value == 0 || value == 100) ? 1LL : 2LL; };
  const auto& bands = machineRules(id).bands;
  for (int odd = 0; odd <= 100; ++odd) {
    for (int win = 0; win <= 100; ++win) {
      const Band* band = win < forcedBelow ? bandFor(id, odd) : nullptr;
      // The subtraction is valid only while bandFor() returns a pointer into this same bands list.
      const int key = band ? static_cast<int>(band - bands.data()) : -1;
      auto it = byRow.find(key);
      // The first pair to reach a row builds its distributions; later pairs only add weight.
      if (it == byRow.end())
        it = byRow
                 .emplace(key, ExactCase{{0, 1},
                                         {exactStop(id, 1, odd, win), exactStop(id, 2, odd, win),
                                          exactStop(id, 3, odd, win)}})
                 .first;
      units[key] += unitsOf(odd) * unitsOf(win);
    }
  }
  std::vector<ExactCase> out;
  for (auto& [key, c] : byRow) {
    c.weight = reduce(units[key], 40000);
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

double perSpinWeight(int value) { return toDouble(exactWeight(value)); }

StopDistribution baseDistribution(MachineId id) { return toVector(exactBase(id)); }

StopDistribution stopDistribution(MachineId id, int reel, int oddRandom, int oddWinRandom) {
  return toVector(exactStop(id, reel, oddRandom, oddWinRandom));
}

std::vector<SpinCase> spinCases(MachineId id) {
  std::vector<SpinCase> out;
  for (const ExactCase& c : exactCases(id))
    out.push_back(
        {toDouble(c.weight), {toVector(c.reels[0]), toVector(c.reels[1]), toVector(c.reels[2])}});
  return out;
}

// Mixes the cases as fractions and rounds once at the end. The reel must be 1..3, since it is used
// less one as an index.
StopDistribution reelDistribution(MachineId id, int reel) {
  ExactDistribution d;
  for (const ExactCase& c : exactCases(id))
    for (const auto& [v, p] : c.reels[reel - 1]) add(d, v, c.weight * p);
  return toVector(d);
}

namespace {

// spinPay on the multiple the pay rules give the spin's own (featured) stops.
int spinPayOf(const MachineRules& m, double r3, int first) {
  // Takes reel 3 as drawn, before any feature moves it. With a limit of 4, a win of 4 becomes 8,
  // while 5 stays 5.
  if (m.feature == ReelFeature::crazyRespin && r3 != m.wheelStop && first > 0 &&
      first <= m.crazyRespinMaxBets)
    return 2 * first;  // the respin lands on the same stops and pays them again
  return first;
}

}  // namespace

int spinPay(MachineId id, double r1, double r2, double r3) {
  const int first = payTable(id).multiple(afterReelFeature(id, r1), afterReelFeature(id, r2),
                                          afterReelFeature(id, r3));
  return spinPayOf(machineRules(id), r3, first);
}

MachineStats machineStats(MachineId id) {
  const MachineRules& m = machineRules(id);
  const PayTable& table = payTable(id);
  // Pay of every combination, indexed by half steps, read from the machine's table.
  const int n = table.valuesPerReel();
  std::vector<int> pay(static_cast<size_t>(n) * n * n), own(pay.size());
  // Reads the three stops as digits in base n: with n = 18, stops 0.5, 0 and 1 give (1 * 18 + 0) *
  // 18 + 2 = 326. The filling loop below must use the same order.
  auto index = [n](double a, double b, double c) {
    return (static_cast<size_t>(std::lround(a * 2)) * n + std::lround(b * 2)) * n +
           std::lround(c * 2);
  };
  std::vector<double> featured(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) featured[static_cast<size_t>(k)] = afterReelFeature(id, k * 0.5);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      for (int c = 0; c < n; ++c) {
        const size_t i = (static_cast<size_t>(a) * n + b) * n + c;
        own[i] = table.multiple(featured[static_cast<size_t>(a)], featured[static_cast<size_t>(b)],
                                featured[static_cast<size_t>(c)]);
        pay[i] = spinPayOf(m, c * 0.5, own[i]);
      }

  MachineStats s;
  // One slot more than the limit, so that a win indexes its own slot; slot 0 stays 0.
  if (m.feature == ReelFeature::crazyRespin)
    s.respinWinChance.assign(static_cast<size_t>(m.crazyRespinMaxBets) + 1, 0);
  double mean = 0, square = 0;
  for (const SpinCase& sc : spinCases(id)) {
    for (const auto& [v1, p1] : sc.reels[0])
      for (const auto& [v2, p2] : sc.reels[1])
        for (const auto& [v3, p3] : sc.reels[2]) {
          // The reels are independent only within a case, so the product must be taken here and
          // not on the overall reel chances.
          const double p = sc.weight * p1 * p2 * p3;
          const size_t i = index(v1, v2, v3);
          mean += p * pay[i];
          square += p * double(pay[i]) * pay[i];
          s.rtpOwn += p * own[i];
          // The two pays differ only when the respin doubled a win of 1 up to its limit, so the
          // index fits, and machines without the respin, whose vector is empty, never get here.
          if (pay[i] != own[i]) s.respinWinChance[static_cast<size_t>(own[i])] += p;
          if (own[i] > 0) s.hitFrequency += p;
          if (v3 == m.wheelStop) s.wheelChance += p;
          s.maxMultiple = std::max(s.maxMultiple, own[i]);
        }
  }
  s.rtpBase = mean;
  // Variance is the mean square less the squared mean; rounding can push it just below 0, where
  // sqrt would give NaN.
  s.volatility = std::sqrt(std::max(0.0, square - mean * mean));
  s.rtpWheel = s.wheelChance * meanWheelPrize(m.wheel, jackpotBetsForRtp);
  s.rtpTotal = s.rtpBase + s.rtpWheel;
  return s;
}

std::vector<double> lineChances(MachineId id) {
  const PayTable& table = payTable(id);
  std::vector<double> chance(payChart(id).lines.size(), 0);
  for (const SpinCase& sc : spinCases(id))
    for (const auto& [v1, p1] : sc.reels[0])
      for (const auto& [v2, p2] : sc.reels[1])
        for (const auto& [v3, p3] : sc.reels[2]) {
          const PayTable::Entry* e = table.find(afterReelFeature(id, v1), afterReelFeature(id, v2),
                                                afterReelFeature(id, v3));
          // Combinations without a paying line add nothing, so the chances sum to the share of
          // spins that some line pays.
          if (e && e->line >= 0) chance[static_cast<size_t>(e->line)] += sc.weight * p1 * p2 * p3;
        }
  return chance;
}

double respinMean(const MachineStats& stats, double factor) {
  double mean = 0;
  // Converted before subtracting: an empty vector gives -1 instead of a wrapped size, and the mean
  // is 0. With limit 4 and factor 2, wins 1 and 2 count and 3 does not, as 6 exceeds 4.
  const double limit = static_cast<double>(stats.respinWinChance.size()) - 1;
  for (size_t v = 1; v < stats.respinWinChance.size(); ++v)
    if (static_cast<double>(v) * factor <= limit)
      mean += static_cast<double>(v) * stats.respinWinChance[v];
  return mean;
}

}  // namespace rules
