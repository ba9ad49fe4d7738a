#include "bonus/don_game.h"

#include <algorithm>
#include <cmath>

#include "machine/machine_screen.h"
#include "platform/format.h"
#include "services/credit_ledger.h"
#include "shell/main.h"
#include "shell/player_profile.h"

namespace bonus {

namespace {

// Credits in play, added to (a stake taken) and taken from (settled) so that two games, on a
// screen left and on the next one, never overwrite each other's.
void addInPlay(shell::PlayerProfile& p, double delta) {
  auto& store = p.store();
  const double now = store.number(stakeKey).value_or(0) + delta;
  if (now > 0) store.setNumber(stakeKey, now);
  else store.remove(stakeKey);
}

}  // namespace

void DONGame::setUp() {
  if (auto* card = page->find("cardSet")) card->scaleX = 0;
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
  // 1. Only the first press counts.
  guessed = true;
  for (const char* name : {"redBtn", "blackBtn"})
    if (auto* b = page->find(name)) b->onTap = nullptr;
  // 2. 3.
  card = static_cast<int>(std::min(std::floor(screen->rt.random.next() * 4) + 1, 4.0));
  if (auto c = page->find("cardSet")) {
    c->gotoAndStop(card);
    screen->rt.tweens.tween(c->self(), turnSec, {platform::to("scaleX", 1)});
  }
  // 4. The stake in play becomes the payout.
  const bool redCard = card % 2 == 1;
  bonusWon = red == redCard ? 2 * stake : 0;
  auto& profile = screen->prnt.ddSo;
  addInPlay(profile, bonusWon - stake);
  profile.save();
  // 5. The timer holds the screen: a payout decided before the player left is still counted.
  closeTimer = screen->rt.clock.createTimer(closeAfterMs, 1, screen);
  std::weak_ptr<DONGame> weak = weak_from_this();
  closeTimer->onTimer = [weak] {
    auto g = weak.lock();
    if (!g) return;
    if (auto s = g->owner.lock()) closeDonGame(*s, g->bonusWon);
  };
  closeTimer->start();
}

void openDonGame(machine::MachineScreen& s) {
  if (s.donGame) return;
  const double stake = s.winMoney;
  auto& profile = s.prnt.ddSo;
  // The stake must be credits the player holds: a win still counting up is not in the balance yet
  // (taking it then would leave it to a count-up that a closed app never ends).
  if (s.countUpsUnderWay > 0 || stake <= 0 || stake > profile.balanceOr0()) return;
  // 1.
  auto page = s.rt.create("DONGame");
  page->name = "DONGame";
  if (s.aspect >= 2) page->scaleY /= 1.15;  // undoes the machine's stretch
  s.view()->addChild(page);
  s.donGame = std::make_shared<DONGame>(s.weak_from_this(), page, stake);
  s.donGame->setUp();
  // 2.
  if (auto* t = page->find("currentWin")) t->text = platform::formatGrouped(stake);
  if (auto* t = page->find("possibleWin")) t->text = platform::formatGrouped(2 * stake);
  // 3. The stake leaves the balance and is kept in play, in one save.
  profile.setBalance(profile.balanceOr0() - stake);
  services::ledgerStake(stake, services::BalanceEntry::donStake);
  addInPlay(profile, stake);
  profile.save();
  s.showCredit(profile.balanceOr0());
  // 4.
  s.prnt.adForMini(false);
}

void closeDonGame(machine::MachineScreen& s, double payout) {
  auto game = s.donGame;
  if (!game) return;
  s.donGame.reset();
  // 1.
  game->page->removeFromParent();
  if (game->closeTimer) game->closeTimer->stop();
  // 2. The payout stays in play until its count-up has credited it.
  if (payout > 0) {
    s.donPayoutsCounting.push_back(payout);
    services::ledgerAward(payout, services::WinSource::doubleOrNothing);
    s.countWin(payout);
    s.replayWin();
  } else if (auto* t = s.el("winText")) {
    t->text = "0";
  }
  // 3. 4.
  if (auto* d = s.el("DONbtn")) d->visible = false;
  s.prnt.adForMini(true);
}

void payoutCredited(machine::MachineScreen& s, double amount) {
  auto& pending = s.donPayoutsCounting;
  auto it = std::find(pending.begin(), pending.end(), amount);
  if (it == pending.end()) return;
  pending.erase(it);
  addInPlay(s.prnt.ddSo, -amount);
}

void donScreenRemoved(machine::MachineScreen& s) {
  auto game = s.donGame;
  // A guessed game closes by its timer, which keeps the screen, and pays through the count-up.
  if (!game || game->guessed) return;
  s.donGame.reset();
  game->page->removeFromParent();
  auto& profile = s.prnt.ddSo;
  profile.setBalance(profile.balanceOr0() + game->stake);
  services::ledgerCredit(game->stake, services::BalanceEntry::donReturned);
  addInPlay(profile, -game->stake);
  profile.save();
  s.prnt.adForMini(true);
}

void returnInterruptedStake(shell::PlayerProfile& profile) {
  const double inPlay = profile.store().number(stakeKey).value_or(0);
  if (!profile.store().number(stakeKey)) return;
  profile.store().remove(stakeKey);
  if (inPlay > 0) profile.setBalance(profile.balanceOr0() + inPlay);
  if (inPlay > 0) services::ledgerCredit(inPlay, services::BalanceEntry::donReturned);
  profile.save();
}

}  // namespace bonus
