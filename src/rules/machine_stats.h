#pragma once
// Exact odds of a machine, by enumeration of the stop draw: per-reel distributions and the return
// to player. Used by the pay-table tool and by tests; nothing here samples.
#include <utility>
#include <vector>

#include "rules/machine_rules.h"

namespace rules {

// Stop values with their chances, in rising value order, values of chance 0 left out.
using StopDistribution = std::vector<std::pair<double, double>>;

// The chance of each whole oddRandom / oddWinRandom value: 1 % each, 0 and 100 half that.
double perSpinWeight(int value);

// The base draw alone (uniform over 0, 0.5, ..., top with the ends at half weight, mixed over the
// machine's base ranges).
StopDistribution baseDistribution(MachineId id);

// What one reel (1..3) of a spin stops on, given the spin's two per-spin draws.
StopDistribution stopDistribution(MachineId id, int reel, int oddRandom, int oddWinRandom);

// One reel's chances over all spins (reels 1 and 2 draw alike).
StopDistribution reelDistribution(MachineId id, int reel);

// The spins grouped by what the per-spin draws decide: each case has a weight (the summed chance
// of its (oddRandom, oddWinRandom) pairs) and, given it, three independent reel distributions.
struct SpinCase {
  double weight;
  std::array<StopDistribution, 3> reels;
};
std::vector<SpinCase> spinCases(MachineId id);

struct MachineStats {
  double rtpBase = 0;  // expected pay multiple of one paid spin, reel features included
  double rtpOwn = 0;   // the same without the crazy respin's second payment
  // Crazy-respin machines: [v] is the chance that the spin's own evaluation pays v bets (1 up to
  // the respin's limit) with reel 3 off the wheel stop, a win the respin may pay again.
  std::vector<double> respinWinChance;
  double hitFrequency = 0;  // chance the spin's own evaluation pays
  double wheelChance = 0;   // chance reel 3 stops on the wheel stop
  double rtpWheel = 0;      // wheelChance x the wheel's mean prize (jackpot counted at 50 bets)
  double rtpTotal = 0;
  int maxMultiple = 0;    // largest multiple one evaluation pays on a reachable combination
  double volatility = 0;  // standard deviation of the base pay per spin
};

// The multiple a spin pays by the pay rules and its reel feature: gameFour's nudge is applied
// before evaluation, and gameTwelve's crazy respin pays a small win a second time. The respin
// needs a win of more than 0 and at most 4 bets with reel 3 off the wheel stop: at the end of the
// count-up the wheel is tested first, so a small win beside the wheel stop starts the wheel, not
// the respin. Doubled-win periods and pick multipliers are left out.
int spinPay(MachineId id, double r1, double r2, double r3);

// The jackpot sector counts at this many bets in rtpWheel: the jackpot a visit starts with.
inline constexpr double jackpotBetsForRtp = 50;

MachineStats machineStats(MachineId id);

// The chance of each line of payChart(id) being the one that pays a spin's own evaluation (its
// stops after the reel feature), indexed as the chart's lines.
std::vector<double> lineChances(MachineId id);

// What a crazy respin adds to a spin, in bets, when the spin's own win is paid `factor` times
// (doubled, multiplied) and the respin needs the paid win to be at most the limit: the mean of the
// own wins v with v x factor within it.
double respinMean(const MachineStats& stats, double factor);

}  // namespace rules
