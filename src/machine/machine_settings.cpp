/*
 * Joins a constant table of frame choices with the jackpot flag from each machine's rules, once,
 * on the first request. Later requests only index the finished array by machine id and get a
 * reference that stays valid until the program exits. The table's order therefore has to follow
 * the ids.
 */
#include "machine/machine_settings.h"

#include <array>
#include <cassert>

#include "rules/machine_rules.h"

namespace machine {

namespace {
using rules::MachineId;
constexpr auto down = BetMinus::stepsDown;
constexpr auto up = BetMinus::stepsUp;
constexpr auto all3 = SymbolAnimations::allThree;
constexpr auto cherry = SymbolAnimations::cherryRule;

// The frame's own choices; whether the screen has the jackpot is the rules' fact.
struct FrameRow {
  MachineId id;
  bool payChart;
  bool sideButtons;
  BetMinus betMinus;
  bool winLights;
  // Zero in the rows that have no win lights.
  double smallLightHalfSec;
  SymbolAnimations symbolAnimations;
};

//                                       chart  side   minus           lights half  animations
constexpr std::array<FrameRow, 12> table = {{
    // clang-format off
    {MachineId::gameOne,                 true,  true,  down,           true,  0.5, cherry},
    {MachineId::gameTwo,                 true,  true,  up,             true,  0.7, cherry},
    {MachineId::gameThree,               true,  true,  up,             true,  0.7, all3},
    {MachineId::gameFour,                true,  true,  up,             true,  0.7, all3},
    {MachineId::gameFive,                true,  true,  up,             true,  0.7, all3},
    {MachineId::gameSix,                 true,  true,  down,           true,  0.7, cherry},
    {MachineId::gameSeven,               true,  true,  up,             true,  0.7, cherry},
    {MachineId::gameEight,               true,  true,  up,             true,  0.7, all3},
    {MachineId::gameNine,                true,  true,  up,             true,  0.7, all3},
    {MachineId::gameTen,                 true,  true,  up,             true,  0.7, cherry},
    {MachineId::gameEleven,              false, false, BetMinus::none, false, 0,   cherry},
    {MachineId::gameTwelve,              false, false, BetMinus::none, false, 0,   cherry},
    // clang-format on
}};
}  // namespace

const MachineSettings& machineSettings(MachineId id) {
  // A function-local static: the lambda runs on the first call only, so the rules are read then
  // and not during start-up.
  static const std::array<MachineSettings, 12> all = [] {
    std::array<MachineSettings, 12> a{};
    for (size_t i = 0; i < table.size(); ++i) {
      const FrameRow& r = table[i];
      // Filled by position, so this order must match the fields of MachineSettings; the jackpot
      // flag goes between betMinus and winLights, although FrameRow has no such field.
      a[i] = {r.id,
              r.payChart,
              r.sideButtons,
              r.betMinus,
              rules::machineRules(r.id).jackpot,
              r.winLights,
              r.smallLightHalfSec,
              r.symbolAnimations};
    }
    return a;
  }();
  // Ids count from 1: gameOne is element 0 and gameTwelve element 11. A row added or moved out of
  // id order trips the assert in builds that keep asserts; with NDEBUG the lookup would return
  // another machine's settings.
  const auto& s = all[static_cast<size_t>(id) - 1];
  assert(s.id == id && "the settings table is in machine order");
  return s;
}

}  // namespace machine
