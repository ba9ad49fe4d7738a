/*
 * Looks up a machine's fixed reel constants by its id. Machines that behave alike share a case,
 * and the lists of lit symbols come from two small helpers, so a row shows only what sets its
 * machine apart.
 */
#include "rules/machine_data.h"

namespace rules::data {

// Each row fills ReelConstants by position, so reordering its fields would silently shift the
// values; gameThree and gameFour differ only in the last flag.
ReelConstants reelConstantsOf(MachineId id) {
  using V = std::vector<double>;
  // Lit symbols per reel; "0 / 0 / 0, 6" lights reel 3 on its 6 as well.
  const std::array<V, 3> zeroAndReel3Six{V{0}, V{0}, V{0, 6}};
  auto each = [](const V& lit) { return std::array<V, 3>{lit, lit, lit}; };
  switch (id) {
    case MachineId::gameOne:
    case MachineId::gameTwo: return {955, 854, 403, false, zeroAndReel3Six, {0, 1}, false};
    case MachineId::gameThree: return {885, 775, 403, true, each({0, 3, 7}), {0, 1, 3, 7}, false};
    case MachineId::gameFour: return {885, 775, 403, true, each({0, 3, 7}), {0, 1, 3, 7}, true};
    case MachineId::gameFive: return {885, 775, 403, true, each({0, 7}), {0, 1, 7}, false};
    case MachineId::gameSix: return {955, 854, 403, false, each({0}), {0, 1}, false};
    case MachineId::gameSeven: return {885, 775, 403, true, zeroAndReel3Six, {0, 1}, false};
    case MachineId::gameEight: return {885, 804, 403, true, zeroAndReel3Six, {0, 1}, false};
    case MachineId::gameNine: return {885, 775, 403, true, each({0, 3}), {0, 1, 3}, false};
    case MachineId::gameTen: return {955, 854, 403, true, each({0}), {0, 1}, false};
    case MachineId::gameEleven: return {807, 710, 398, true, each({0}), {0, 1}, false};
    case MachineId::gameTwelve: return {807, 710, 398, true, each({0}), {0, 1, 6}, false};
  }
  // Reached only by an id outside the cases above.
  return {};
}

}  // namespace rules::data
