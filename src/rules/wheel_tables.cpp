// The two prize wheels: the one drawn into the ten jackpot machines, and the separate wheel
// screen of gameEleven and gameTwelve. Sector i stands at the pointer at its final angle.
#include "rules/machine_rules.h"

namespace rules {

const std::array<WheelSector, 12>& wheelSectors(WheelKind kind) {
  static constexpr std::array<WheelSector, 12> inMachine = {{
      {0, 20, false},
      {30, 10, false},
      {60, 5, false},
      {90, 30, false},
      {120, 0, true},
      {150, 10, false},
      {180, 30, false},
      {210, 25, false},
      {240, 40, false},
      {270, 15, false},
      {300, 10, false},
      {330, 5, false},
  }};
  static constexpr std::array<WheelSector, 12> separate = {{
      {17, 5, false},
      {47, 20, false},
      {77, 10, false},
      {107, 5, false},
      {137, 30, false},
      {167, 15, false},
      {197, 10, false},
      {227, 30, false},
      {257, 25, false},
      {287, 40, false},
      {317, 15, false},
      {347, 10, false},
  }};
  return kind == WheelKind::inMachine ? inMachine : separate;
}

double meanWheelPrize(WheelKind kind, double jackpotBets) {
  double sum = 0;
  for (const WheelSector& s : wheelSectors(kind)) sum += s.jackpot ? jackpotBets : s.prizeBets;
  return sum / 12;
}

}  // namespace rules
