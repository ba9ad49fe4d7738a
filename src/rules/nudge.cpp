// gameFour's nudge: a reel resting half a symbol off 0, 3 or 7 is moved onto that symbol before
// the win is evaluated. 8.5 lies next to symbol 0 because the strip repeats after symbol 8.
#include "rules/machine_rules.h"

namespace rules {

std::optional<Nudge> nudgeFor(double stopValue) {
  // -100 lifts the strip half a symbol (the next higher symbol comes onto the line); +100 lowers it.
  static constexpr std::array<std::pair<double, Nudge>, 6> table = {{
      {8.5, {-100, 0, 1318, 180, 638}},
      {0.5, {+100, 0, 638, 0, 1318}},
      {2.5, {-100, 3, 1318, 180, 638}},
      {3.5, {+100, 3, 638, 0, 1318}},
      {6.5, {-100, 7, 1318, 180, 638}},
      {7.5, {+100, 7, 638, 0, 1318}},
  }};
  for (const auto& [value, nudge] : table)
    if (value == stopValue) return nudge;
  return std::nullopt;
}

double afterReelFeature(MachineId id, double stopValue) {
  if (!machineRules(id).reels.nudges) return stopValue;
  const auto n = nudgeFor(stopValue);
  return n ? n->newValue : stopValue;
}

}  // namespace rules
