#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace rules {

// The twelve machines, numbered as their class names (gameOne = 1 ... gameTwelve = 12).
enum class MachineId {
  gameOne = 1,
  gameTwo,
  gameThree,
  gameFour,
  gameFive,
  gameSix,
  gameSeven,
  gameEight,
  gameNine,
  gameTen,
  gameEleven,
  gameTwelve
};

inline constexpr std::array<MachineId, 12> allMachines = {
    // clang-format off
    MachineId::gameOne,   MachineId::gameTwo,  MachineId::gameThree,  MachineId::gameFour,
    MachineId::gameFive,  MachineId::gameSix,  MachineId::gameSeven,  MachineId::gameEight,
    MachineId::gameNine,  MachineId::gameTen,  MachineId::gameEleven, MachineId::gameTwelve};
// clang-format on

// "gameOne" ... "gameTwelve": the machine's class name, also its artwork class.
std::string_view machineName(MachineId id);
std::optional<MachineId> machineFromName(std::string_view name);

}  // namespace rules
