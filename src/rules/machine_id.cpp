/*
 * Maps machine ids to names and back through one table, whose order must match the enum.
 */
#include "rules/machine_id.h"

namespace rules {

namespace {
constexpr std::array<std::string_view, 12> names = {
    "gameOne",   "gameTwo",   "gameThree", "gameFour", "gameFive",   "gameSix",
    "gameSeven", "gameEight", "gameNine",  "gameTen",  "gameEleven", "gameTwelve"};
}

// Ids start at 1, so gameThree (3) reads names[2].
std::string_view machineName(MachineId id) { return names[static_cast<int>(id) - 1]; }

std::optional<MachineId> machineFromName(std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<MachineId>(i + 1);
  return std::nullopt;
}

}  // namespace rules
