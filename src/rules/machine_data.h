#pragma once
// Pieces of MachineRules, each kept in the file of its concern and put together in machine_rules.cpp.
#include <vector>

#include "rules/machine_rules.h"

namespace rules::data {

ReelConstants reelConstantsOf(MachineId id);
std::vector<Band> bandsOf(MachineId id);

}  // namespace rules::data
