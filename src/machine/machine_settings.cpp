#include "machine/machine_settings.h"

#include <array>
#include <cassert>

namespace machine {

namespace {
using rules::MachineId;
constexpr auto down = BetMinus::stepsDown;
constexpr auto up = BetMinus::stepsUp;
constexpr auto all3 = SymbolAnimations::allThree;
constexpr auto cherry = SymbolAnimations::cherryRule;

//                                       chart  side   minus      jackpot lights half  animations
constexpr std::array<MachineSettings, 12> table = {{
    {MachineId::gameOne,                 true,  true,  down,      true,   true,  0.5, cherry},
    {MachineId::gameTwo,                 true,  true,  up,        true,   true,  0.7, cherry},
    {MachineId::gameThree,               true,  true,  up,        true,   true,  0.7, all3},
    {MachineId::gameFour,                true,  true,  up,        true,   true,  0.7, all3},
    {MachineId::gameFive,                true,  true,  up,        true,   true,  0.7, all3},
    {MachineId::gameSix,                 true,  true,  down,      true,   true,  0.7, cherry},
    {MachineId::gameSeven,               true,  true,  up,        true,   true,  0.7, cherry},
    {MachineId::gameEight,               true,  true,  up,        true,   true,  0.7, all3},
    {MachineId::gameNine,                true,  true,  up,        true,   true,  0.7, all3},
    {MachineId::gameTen,                 true,  true,  up,        true,   true,  0.7, cherry},
    {MachineId::gameEleven,              false, false, BetMinus::none, false, false, 0, cherry},
    {MachineId::gameTwelve,              false, false, BetMinus::none, false, false, 0, cherry},
}};
}  // namespace

const MachineSettings& machineSettings(MachineId id) {
  const auto& s = table[static_cast<size_t>(id) - 1];
  assert(s.id == id && "the settings table is in machine order");
  return s;
}

}  // namespace machine
