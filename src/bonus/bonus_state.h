#pragma once
// The bonus games' and levels' fields of a machine screen, for the driver's `state`.
#include "bonus/host.h"
#include "platform/json.h"

namespace bonus {

void addStateFields(const BonusState& state, platform::Json& fields);

}  // namespace bonus
