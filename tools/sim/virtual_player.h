#pragma once
// One virtual player: a whole headless game, driven by taps and the clock as the driver drives it,
// with a credit ledger that checks every stake and credit against the stored balance.
#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "sim_ledger.h"
#include "sim_options.h"

namespace sim {

inline constexpr int balanceCheckpoints =
    40;  // balance and level sampled at 41 points over the spins
inline constexpr double levelMinuteStep = 5;  // level sampled every 5 virtual minutes

struct PlayerResult {
  uint64_t seed = 0;
  long spins = 0;
  double virtualMs = 0;
  std::array<MachineTally, machineCount> machines{};
  int ledgerViolations = 0;                // checks where the balance was not the ledger's
  std::vector<std::string> failures;       // what went wrong, each naming the player's seed
  std::vector<double> balanceAt, levelAt;  // at spins 0, M/40, ..., M
  std::vector<double> levelAtMinute;       // at 0, 5, 10, ... virtual minutes
  std::array<double, 12> spinsToUnlock{};  // per lobby icon (in unlock order); -1: not reached
  int gifts = 0;
  double levelUpCredits = 0, giftCredits = 0, hourlyCredits = 0;
  double multiplierPicks = 0, videosWatched = 0, doublesPlayed = 0;
};

// The artwork library's text, read once by the caller and shared by every game.
PlayerResult playGame(const SimOptions& options, int index, const std::string& libraryText,
                      std::atomic<long>& spinsDone);
PlayerResult monkeyGame(const SimOptions& options, int index, const std::string& libraryText);

}  // namespace sim
