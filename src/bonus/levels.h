#pragma once
// Diamonds and levels on a machine screen: the diamonds each ended count-up earns by the bet, the
// level test with the level bar's animations, the level-up message and its reward.
//
// The profile's `diamond` and `levelNumber` change only here while a machine is open. A level-up
// changes both and writes its reward as a credit owed, saved once with the count-up that earned
// it, before any animation: leaving the machine (or losing the app) while the bar blinks or the
// message is up keeps the new level and its reward.
#include <memory>

namespace platform {
class DisplayObject;
}
namespace bonus {
class Host;
}

namespace bonus {

// Diamonds earned by one count-up at the bet in force: 1 below 50 up to 12 from 250000.
double diamondsForBet(double bet);
// Diamonds needed for the next level at `level`: 50 per level, never more than 900.
double diamondRequirement(double level);
// The credits a level-up to `level` pays: 100 per level.
double levelUpReward(double level);

// The level test on its numbers: with `diamond` at least `requirement` (above 0), the requirement
// is spent and the level goes up by one; at the highest level nothing happens.
struct LevelTest {
  double level;
  double diamond;
  bool levelledUp;
};
LevelTest levelTest(double level, double diamond, double requirement);

// The award of one ended count-up that does not open the multiplier pick: adds the diamonds for
// the bet and runs the animated level test. The end of the count-up saves them with its credit.
void updateDiamond(Host& screen);
// The level test (at most one level per call) and the level bar; `animate` false on arrival. A
// level-up writes its reward as a credit owed; the caller saves.
void updateLevel(Host& screen, bool animate);
// The level-up message of a pending level-up (`shouldOpenLevelUpPage`).
void openLevelUpMsg(Host& screen);
// okBtn of `page`: removes it and pays the reward through the machine's count-up.
void closeLevelUpMsg(Host& screen, const std::shared_ptr<platform::DisplayObject>& page);
// The machine is left with the level-up message up: its reward goes straight into the balance.
void levelUpScreenRemoved(Host& screen);

}  // namespace bonus
