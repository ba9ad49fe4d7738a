#pragma once
// Double-or-nothing: after a win, the machine's latest count-up (`winMoney`) is staked on the
// colour of one card. The stake leaves the balance when the game opens; a right guess pays twice
// the stake through the machine's count-up, a wrong one pays nothing.
//
// The credits in play are a credit owed in the profile (services/pending_credits.h) until they are
// in the balance: the stake while the game waits for a guess, then the payout (twice the stake, or
// nothing) while the turned card is shown and the payout counts up. Each change is saved together
// with the balance it belongs to, so a run that ends early (the app killed) loses nothing and
// counts nothing twice: the next start-up pays what was in play.
#include <cstdint>
#include <memory>
#include <vector>

#include "bonus/host.h"
#include "platform/clock.h"
#include "platform/display_object.h"
#include "services/player_profile.h"

namespace bonus {

class DONGame : public std::enable_shared_from_this<DONGame> {
 public:
  static constexpr double closeAfterMs = 3000;
  static constexpr double turnSec = 0.5;

  DONGame(std::weak_ptr<Host> host, platform::DisplayObject::Ptr pageObject, double bet)
      : owner(std::move(host)), page(std::move(pageObject)), stake(bet) {}

  // Set-up when the page is added: the card edge-on, the two guesses wired.
  void setUp();
  // The first press of redBtn or blackBtn; later presses do nothing.
  void openCard(bool red);
  // The card of the guess `red` is drawn (from the dealt values, or on the device: null).
  void cardDrawn(const std::shared_ptr<Host>& screen, bool red, const std::vector<double>* values);

  std::weak_ptr<Host> owner;
  platform::DisplayObject::Ptr page;
  double stake;
  double bonusWon = 0;
  int card = 0;  // 1 to 4 once drawn; 1 and 3 red, 2 and 4 black
  bool guessed = false;
  std::shared_ptr<platform::Timer> closeTimer;
  uint64_t owed = 0;  // the credit owed: the stake, then the payout
};

// DONbtn: takes the stake and opens the game, unless one is open or the stake is still counting.
void openDonGame(Host& screen);
// The close timer: removes the game and pays `payout` through the count-up.
void closeDonGame(Host& screen, double payout);
// The machine is left: a game still waiting for a guess gives its stake back.
void donScreenRemoved(Host& screen);

}  // namespace bonus
