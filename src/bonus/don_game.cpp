#include "bonus/don_game.h"

#include <algorithm>
#include <cmath>

#include "bonus/levels.h"
#include "bonus/spin_session.h"
#include "platform/format.h"
#include "platform/runtime.h"
#include "services/credit_ledger.h"
#include "services/verified_play.h"

namespace bonus {

void DONGame::setUp() {
  if (auto* cardSet = page->find("cardSet")) cardSet->scaleX = 0;
  std::weak_ptr<DONGame> weak = weak_from_this();
  for (bool red : {true, false})
    if (auto* b = page->find(red ? "redBtn" : "blackBtn"))
      b->onTap = [weak, red](platform::TapEvent&) {
        if (auto g = weak.lock()) g->openCard(red);
      };
}

void DONGame::openCard(bool red) {
  auto screen = owner.lock();
  if (guessed || !screen) return;
  // Only the first press counts.
  guessed = true;
  for (const char* name : {"redBtn", "blackBtn"})
    if (auto* b = page->find(name)) b->onTap = nullptr;
  // The card is drawn from the values dealt for the guess, where they are dealt. Held until then:
  // a payout decided after the player left is still counted.
  auto self = shared_from_this();
  screen->verifiedPlay().deal("double", {{"color", red ? "red" : "black"}},
                              [self, screen, red](const std::vector<double>* values) {
                                self->cardDrawn(screen, red, values);
                              });
}

void DONGame::cardDrawn(const std::shared_ptr<Host>& screen, bool red,
                        const std::vector<double>* values) {
  {
    platform::Random::Dealt dealt(screen->runtime().random,
                                  values ? *values : std::vector<double>{});
    card = static_cast<int>(std::min(std::floor(screen->runtime().random.next() * 4) + 1, 4.0));
  }
  if (auto c = page->find("cardSet")) {
    c->gotoAndStop(card);
    screen->runtime().tweens.tween(c->self(), turnSec, {platform::to("scaleX", 1)});
  }
  // The stake in play becomes the payout, which counts up on the machine.
  const bool redCard = card % 2 == 1;
  bonusWon = red == redCard ? 2 * stake : 0;
  auto& profile = screen->profile();
  if (bonusWon > 0) profile.credits().setAmount(owed, bonusWon, diamondsForBet(screen->bet()));
  else profile.credits().remove(owed);
  profile.save();
  const std::string drawn = redCard ? "The card is red: " : "The card is black: ";
  screen->runtime().announce(
      bonusWon > 0 ? drawn + "you win " + platform::formatGrouped(bonusWon) + " credits"
                   : drawn + "you lose. Balance " + platform::formatGrouped(profile.balanceOr0()) +
                         " credits");
  // The timer holds the screen: a payout decided before the player left is still counted.
  closeTimer = screen->runtime().clock.createTimer(closeAfterMs, 1, screen);
  std::weak_ptr<DONGame> weak = weak_from_this();
  closeTimer->onTimer = [weak] {
    auto g = weak.lock();
    if (!g) return;
    if (auto s = g->owner.lock()) closeDonGame(*s, g->bonusWon);
  };
  closeTimer->start();
}

void openDonGame(Host& s) {
  if (s.bonusState().donGame) return;
  const double stake = s.win();
  auto& profile = s.profile();
  // The stake must be credits the player holds: a win still counting up is not in the balance yet
  // (taking it then would leave it to a count-up that a closed app never ends).
  if (s.bonusState().countUpsUnderWay > 0 || stake <= 0 || stake > profile.balanceOr0()) return;
  // The page over the machine.
  auto page = s.runtime().create("DONGame");
  page->name = "DONGame";
  if (s.screenAspect() >= 2) page->scaleY /= 1.15;  // undoes the machine's stretch
  s.view()->addChild(page);
  s.bonusState().donGame = std::make_shared<DONGame>(s.weakHost(), page, stake);
  s.bonusState().donGame->setUp();
  // What is in play and what a right guess pays.
  if (auto* t = page->find("currentWin")) t->text = platform::formatGrouped(stake);
  if (auto* t = page->find("possibleWin")) t->text = platform::formatGrouped(2 * stake);
  // The stake leaves the balance and is kept in play, in one save.
  profile.setBalance(profile.balanceOr0() - stake);
  services::ledgerStake(stake, services::BalanceEntry::donStake);
  s.bonusState().donGame->owed = profile.credits().add(services::credit::doubleOrNothing, stake);
  s.spinSession().donOpened(s.bonusState().donGame->owed);
  profile.save();
  s.showCredit(profile.balanceOr0());
  s.adForMini(false);
}

void closeDonGame(Host& s, double payout) {
  auto game = s.bonusState().donGame;
  if (!game) return;
  s.bonusState().donGame.reset();
  s.spinSession().donClosed();
  game->page->removeFromParent();
  if (game->closeTimer) game->closeTimer->stop();
  // The payout stays in play until its count-up has credited it.
  if (payout > 0) {
    services::ledgerAward(payout, services::WinSource::doubleOrNothing);
    s.countWin(payout, game->owed);
    s.replayWin();
  } else if (auto* t = s.el("winText")) {
    t->text = "0";
  }
  if (auto* d = s.el("DONbtn")) d->visible = false;
  s.adForMini(true);
}

void donScreenRemoved(Host& s) {
  auto game = s.bonusState().donGame;
  // A guessed game closes by its timer, which keeps the screen, and pays through the count-up.
  if (!game || game->guessed) return;
  s.bonusState().donGame.reset();
  game->page->removeFromParent();
  auto& profile = s.profile();
  profile.setBalance(profile.balanceOr0() + game->stake);
  services::ledgerCredit(game->stake, services::BalanceEntry::donReturned);
  profile.credits().remove(game->owed);
  s.spinSession().donClosed();
  profile.save();
  s.adForMini(true);
}
}  // namespace bonus
