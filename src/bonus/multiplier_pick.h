#pragma once
// The spin streak and the multiplier pick. Every ended count-up of the run, on whichever machine,
// advances the shell's `totalSpins`; every 25th opens a pick of six boxes instead of earning
// diamonds. The box reveals a multiplier (2 to 20, even) that waits on this screen for the next
// spin's win (`singleMultiplier`, `singleMultiplierVal`), shown in `singleMulVal`.
#include <vector>

namespace bonus {
class Host;
}

namespace bonus {

constexpr int pickEvery = 25;

// Step 2 of every ended count-up.
void checkSpinStreak(Host& screen);
// The pick a lost run left open, shown again.
void reopenPick(Host& screen);
// A press on box `box` (1 to 6) of the open pick page: the multiplier's deal is asked for.
void openMultiplier(Host& screen, int box);
// The multiplier is drawn (from the dealt values, or on the device: null) and shown.
void multiplierDrawn(Host& screen, const std::vector<double>* values);
// thankYou of the confirmation page.
void removeCongo(Host& screen);

}  // namespace bonus
