#pragma once
#include <cstdint>
#include <string>

#include "rules/machine_id.h"

namespace sim {

enum class Policy { plain, player };

// The command line of slots-sim, with its defaults.
struct SimOptions {
  int players = 100;
  long spins = 1000;  // paid spins per player
  int threads = 0;    // 0: every core
  uint64_t seed = 1;
  Policy policy = Policy::plain;
  rules::MachineId machine = rules::MachineId::gameEight;  // the machine of the plain policy
  double bet = 100;  // the plain policy's bet, a rung of the bet ladder
  std::string out = "sim-report";
  bool monkey = false;
  double minutes = 60;    // monkey: virtual minutes per player
  std::string assets;     // the artwork folder
  bool progress = false;  // a progress bar on stderr (also whenever stderr is a terminal)
};

// The seed of player `index` of a run: the same for a player whatever the thread count.
uint64_t playerSeed(uint64_t runSeed, int index);

}  // namespace sim
