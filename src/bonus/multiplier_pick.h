#pragma once
// The spin streak and the multiplier pick. Every ended count-up of the run, on whichever machine,
// advances the shell's `totalSpins`; every 25th opens a pick of six boxes instead of earning
// diamonds. The box reveals a multiplier (2 to 20, even) that waits on this screen for the next
// spin's win (`singleMultiplier`, `singleMultiplierVal`), shown in `singleMulVal`.
namespace bonus {
class Host;
}

namespace bonus {

constexpr int pickEvery = 25;

// Step 2 of every ended count-up.
void checkSpinStreak(Host& screen);
// The pick a lost run left open, shown again.
void reopenPick(Host& screen);
// A press on any box of the open pick page.
void openMultiplier(Host& screen);
// thankYou of the confirmation page.
void removeCongo(Host& screen);

}  // namespace bonus
