#pragma once
// Diamonds and levels on a machine screen: the diamonds each ended count-up earns by the bet, the
// level test with the level bar's animations, the level-up message and its reward.
//
// The profile's `diamond` and `levelNumber` change only here while a machine is open. A level-up
// changes both and saves once, at the level test, before any animation: leaving the machine (or
// losing the app) while the bar blinks or the message is up keeps the new level.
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

// The award of one ended count-up that does not open the multiplier pick: adds the diamonds for
// the bet, saves, and runs the animated level test.
void updateDiamond(Host& screen);
// The level test (at most one level per call) and the level bar; `animate` false on arrival.
void updateLevel(Host& screen, bool animate);
// The level-up message of a pending level-up (`shouldOpenLevelUpPage`).
void openLevelUpMsg(Host& screen);
// okBtn of `page`: removes it and pays the reward through the machine's count-up.
void closeLevelUpMsg(Host& screen, const std::shared_ptr<platform::DisplayObject>& page);

}  // namespace bonus
