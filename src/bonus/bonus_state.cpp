/*
 * Writes a screen's bonus state into a JSON object, reading whether a page or game is open from
 * its pointer being set.
 */
#include "bonus/bonus_state.h"

#include "bonus/don_game.h"

namespace bonus {

void addStateFields(const BonusState& s, platform::Json& f) {
  f.set("shouldOpenLevelUpPage", s.shouldOpenLevelUpPage);
  f.set("miniGameOpen", s.miniGamePage != nullptr);
  f.set("congratsOpen", s.congratsPage != nullptr);
  f.set("countUpsUnderWay", s.countUpsUnderWay);
  f.set("donGameOpen", s.donGame != nullptr);
  // The nested object exists only while a game is open; before the guess, its card and bonusWon
  // are 0.
  if (s.donGame) {
    platform::Json g(platform::Json::Object{});
    g.set("stake", s.donGame->stake);
    g.set("guessed", s.donGame->guessed);
    g.set("card", s.donGame->card);
    g.set("bonusWon", s.donGame->bonusWon);
    f.set("DONGame", g);
  }
}

}  // namespace bonus
