// The diagnostic read-out that gameTwo, gameSix and gameTwelve write into `logs` at every stop.
#include <cstdio>

#include "rules/machine_rules.h"

namespace rules {

bool writesDiagnostic(MachineId id) { return machineRules(id).diagnostic; }

std::string_view diagnosticName(MachineId id, double endID) {
  static constexpr std::array<std::string_view, 6> common = {"jackpot", "red7", "1bar",
                                                             "cherry",  "2bar", "3bar"};
  if (!writesDiagnostic(id)) return {};
  for (int k = 0; k < 6; ++k)
    if (endID == k) return common[k];
  // The names are the read-out's own: gameTwo and gameSix call 6 "spinWheel" whatever their
  // wheel stop is; gameTwelve has a 6 "double" and the wheel at 7.
  if (id == MachineId::gameTwelve) {
    if (endID == 6) return "double";
    if (endID == 7) return "spinWheel";
  } else if (endID == 6) {
    return "spinWheel";
  }
  return {};
}

std::string diagnosticText(MachineId id, double oddRandom, double oddWinRandom, double endID) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "overall: %.0f\n winRandom :%.0f\n selected: ", oddWinRandom,
                oddRandom);
  return std::string(buf) + std::string(diagnosticName(id, endID));
}

}  // namespace rules
