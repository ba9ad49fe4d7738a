#pragma once
// Pieces of MachineRules, each kept in the file of its concern and put together in machine_rules.cpp.
#include <array>
#include <vector>

#include "rules/machine_rules.h"

namespace rules::data {

// Shorthands of the table below.
inline constexpr auto inMachine = WheelKind::inMachine;
inline constexpr auto separate = WheelKind::separateScreen;
inline constexpr auto noFeature = ReelFeature::none;
inline constexpr auto nudge = ReelFeature::nudge;
inline constexpr auto crazy = ReelFeature::crazyRespin;

// In machine order; gameEleven and gameTwelve have no win size, no jackpot and the separate wheel.
//                           size    wheel      feature     crazy  diagnostic  jackpot
inline constexpr std::array<MachineFacts, 12> machineFacts = {{
    // clang-format off
    {MachineId::gameOne,     true,   inMachine, noFeature,  0,     false,      true},
    {MachineId::gameTwo,     true,   inMachine, noFeature,  0,     true,       true},
    {MachineId::gameThree,   true,   inMachine, noFeature,  0,     false,      true},
    {MachineId::gameFour,    true,   inMachine, nudge,      0,     false,      true},
    {MachineId::gameFive,    true,   inMachine, noFeature,  0,     false,      true},
    {MachineId::gameSix,     true,   inMachine, noFeature,  0,     true,       true},
    {MachineId::gameSeven,   true,   inMachine, noFeature,  0,     false,      true},
    {MachineId::gameEight,   true,   inMachine, noFeature,  0,     false,      true},
    {MachineId::gameNine,    true,   inMachine, noFeature,  0,     false,      true},
    {MachineId::gameTen,     true,   inMachine, noFeature,  0,     false,      true},
    {MachineId::gameEleven,  false,  separate,  noFeature,  0,     false,      false},
    {MachineId::gameTwelve,  false,  separate,  crazy,      4,     true,       false},
    // clang-format on
}};

ReelConstants reelConstantsOf(MachineId id);
std::vector<Band> bandsOf(MachineId id);

}  // namespace rules::data
