#pragma once
// The bonus games' and levels' fields of a machine screen, for the driver's `state`.
#include "platform/json.h"

namespace machine {
class MachineScreen;
}

namespace bonus {

void addStateFields(const machine::MachineScreen& screen, platform::Json& fields);

}  // namespace bonus
