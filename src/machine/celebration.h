#pragma once
// The celebration of a big spin win, above the machine's own small/big presentation: tiers by the
// win's size in bets, as data.
#include <optional>
#include <string_view>

namespace machine {

enum class CelebrationTier { none, big, mega, epic };

struct CelebrationLevel {
  CelebrationTier tier;
  double fromBets;         // a win of at least this many times the bet
  std::string_view name;   // as the driver's state shows it
  std::string_view title;  // the overlay's headline
  std::string_view sound;
  int vibrateMs;
};

// Highest first: the first level a win reaches is its tier.
inline constexpr CelebrationLevel celebrationLevels[] = {
    {CelebrationTier::epic, 100, "epic", "EPIC WIN", "epicWinSnd", 600},
    {CelebrationTier::mega, 50, "mega", "MEGA WIN", "megaWinSnd", 400},
    {CelebrationTier::big, 15, "big", "BIG WIN", "bigWinSnd", 200},
};

// How long the overlay stays once the count-up has ended, unless tapped away.
inline constexpr double celebrationHoldMs = 1500;

CelebrationTier tierOf(double win, double bet);
// The level of a tier other than none.
const CelebrationLevel& levelOf(CelebrationTier tier);
std::string_view tierName(CelebrationTier tier);

}  // namespace machine
