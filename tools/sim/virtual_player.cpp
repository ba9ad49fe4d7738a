// The two policies of a virtual player: plain (one machine, one bet, the bonus pages pressed on
// with no choice made) and player (the machines a level opens, bets by the balance, the hourly
// bonus, now and then a double-or-nothing or a video).
#include "virtual_player.h"

#include <cmath>
#include <random>

#include "machine/bet_ladder.h"
#include "platform/format.h"
#include "services/pending_credits.h"
#include "shell/lobby.h"
#include "sim_game.h"

namespace sim {

namespace {

constexpr double stepMs = 100;      // the player looks at the screen ten times a second
constexpr double stuckMs = 120000;  // longer than any spin, wheel and count-up together
constexpr double splashMs = 4500;

uint64_t mix(uint64_t z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

class Player {
 public:
  Player(const SimOptions& o, int index, SimGame& g, std::atomic<long>& done)
      : opt_(o), g_(g), done_(done), choices_(mix(playerSeed(o.seed, index) ^ 0x5eed)) {
    r_.seed = playerSeed(o.seed, index);
    r_.spinsToUnlock.fill(-1);
  }

  PlayerResult run() {
    g_.advance(splashMs);
    sample();
    if (opt_.policy == Policy::plain) {
      // The plain policy plays one machine whatever its lock in the lobby: opened as the lobby's
      // icon opens it.
      g_.main->openGame(opt_.machine);
      if (!setBet(opt_.bet))
        fail("the bet " + platform::formatPlain(opt_.bet) + " is not on the ladder");
      while (r_.spins < opt_.spins && r_.failures.empty()) spin();
    } else {
      while (r_.spins < opt_.spins && r_.failures.empty()) session();
    }
    // Everything under way ends (count-ups, a wheel, the hourly bonus's count), then the books
    // are closed.
    for (int i = 0;
         i < 600 && (busy() || g_.ledger.uncredited() != 0 || !g_.main->ddSo.credits().empty());
         ++i)
      step();
    g_.ledger.closeSpin();
    check("at the end");
    if (g_.ledger.uncredited() != 0)
      fail("count-ups of " + platform::formatPlain(g_.ledger.uncredited()) +
           " credits reported but never credited");
    // With nothing under way nothing is owed: a credit left in play would be paid again at the
    // next start.
    for (const auto& c : g_.main->ddSo.credits().all())
      fail("a credit left in play at the end: " + c.source + " " + platform::formatPlain(c.amount));
    r_.machines = g_.ledger.machines;
    r_.virtualMs = g_.nowMs();
    r_.gifts = g_.ledger.gifts;
    r_.levelUpCredits = g_.ledger.levelUpCredits;
    r_.giftCredits = g_.ledger.giftCredits;
    r_.hourlyCredits = g_.ledger.hourlyCredits;
    return std::move(r_);
  }

 private:
  double uniform() { return std::uniform_real_distribution<double>(0, 1)(choices_); }

  void fail(const std::string& what) {
    r_.failures.push_back("player seed " + std::to_string(r_.seed) + ": " + what);
  }

  // `when`, with the spin's number when one is given.
  void check(const char* when, long spin = -1) {
    if (g_.ledgerHolds()) return;
    ++r_.ledgerViolations;
    if (r_.ledgerViolations == 1)
      fail("ledger " + (when + (spin >= 0 ? std::to_string(spin) : std::string())) + ": balance " +
           platform::formatPlain(g_.balance()) + ", ledger " +
           platform::formatPlain(g_.ledger.expectedBalance()));
  }

  // The samples of the report: balance and level at the checkpoints of spins, level by minutes,
  // the spin at which each machine unlocked.
  void sample() {
    const double level = g_.level();
    while (static_cast<long>(r_.balanceAt.size()) <= balanceCheckpoints &&
           r_.spins >= opt_.spins * static_cast<long>(r_.balanceAt.size()) / balanceCheckpoints) {
      r_.balanceAt.push_back(g_.balance());
      r_.levelAt.push_back(level);
    }
    while (g_.nowMs() >= static_cast<double>(r_.levelAtMinute.size()) * levelMinuteStep * 60000)
      r_.levelAtMinute.push_back(level);
    for (size_t i = 0; i < shell::lobbyIcons.size(); ++i)
      if (r_.spinsToUnlock[i] < 0 && level >= shell::lobbyIcons[i].unlockLevel)
        r_.spinsToUnlock[i] = static_cast<double>(r_.spins);
  }

  // Something of the machine still runs or waits for the player.
  bool busy() const {
    auto* s = g_.screen();
    if (g_.rt->dialogOpen()) return true;
    if (!s) return false;
    if (s->controlsLocked() || s->wheelUp() || s->bonusState().countUpsUnderWay > 0) return true;
    const SimGame::Pages p = g_.pages();
    return g_.shown(p.miniGame) || g_.shown(p.congrats) || g_.shown(p.levelUp) || g_.shown(p.don);
  }

  // The taps of a machine's pages, written once per machine.
  struct Taps {
    std::string spin, boxes[6], thankYou, okBtn, wheelBtn, collectBtn, red, black;
  };
  const Taps& taps(const machine::MachineScreen& s) {
    Taps& t = taps_[static_cast<size_t>(s.id()) - 1];
    if (t.spin.empty()) {
      const std::string m = std::string(rules::machineName(s.id())) + ".";
      t.spin = m + "buttonCont.spinBtn";
      for (int b = 0; b < 6; ++b) t.boxes[b] = m + "miniGame.box" + std::to_string(b + 1);
      t.thankYou = m + "congratsPageMc.thankYou";
      t.okBtn = m + "levelUpMsg.okBtn";
      t.wheelBtn = m + "spinWheel.spinWheelBtn";
      t.collectBtn = m + "spinWheelPopUp.collectBtn";
      t.red = m + "DONGame.redBtn";
      t.black = m + "DONGame.blackBtn";
    }
    return t;
  }

  // One look at the screen: a page that waits for a press is pressed, then time goes on. The
  // pages are looked for again after each press, which may open or close one.
  void step() {
    g_.answerDialog();
    if (g_.visible("ratePage")) g_.tap("ratePage.laterBtn");
    if (auto* s = g_.screen()) {
      const Taps& t = taps(*s);
      SimGame::Pages p = g_.pages();
      if (g_.shown(p.miniGame)) {
        const int box = opt_.policy == Policy::plain ? 1 : 1 + static_cast<int>(uniform() * 6);
        if (g_.tap(t.boxes[box - 1])) r_.multiplierPicks += 1;
        p = g_.pages();
      }
      if (g_.shown(p.congrats)) {
        g_.tap(t.thankYou);
        p = g_.pages();
      }
      if (g_.shown(p.levelUp)) {
        g_.tap(t.okBtn);
        p = g_.pages();
      }
      if (g_.shown(p.wheelBtn)) {
        g_.tap(t.wheelBtn);
        p = g_.pages();
      }
      if (g_.shown(p.collectBtn)) {
        g_.tap(t.collectBtn);
        p = g_.pages();
      }
      if (g_.shown(p.don)) g_.tap(uniform() < 0.5 ? t.red : t.black);
    }
    g_.advance(stepMs);
  }

  // Steps the bet-one button to the rung `bet`; false when it is not reached.
  bool setBet(double bet) {
    auto* s = g_.screen();
    for (int i = 0; s && i < 12 && s->betMoney != bet; ++i)
      g_.tap(g_.machinePrefix() + "buttonCont.betOneBtn");
    return s && s->betMoney == bet;
  }

  // Looks at the screen until nothing runs or waits any more (a crazy respin may follow a count-up).
  void waitWhileBusy(const std::string& after) {
    double waited = 0;
    do {
      step();
      waited += stepMs;
    } while (busy() && waited < stuckMs);
    if (waited >= stuckMs)
      fail("the machine stays busy " + platform::formatPlain(stuckMs / 1000) + " s after the " +
           after + " of spin " + std::to_string(r_.spins));
  }

  // One paid spin and everything it leads to.
  void spin() {
    auto* s = g_.screen();
    if (!s) return fail("no machine in front");
    g_.ledger.machine = static_cast<int>(s->session.machine());
    if (!g_.tap(taps(*s).spin)) {
      step();
      const platform::Json answer = g_.command("tap " + taps(*s).spin);
      if (!answer["taken"].asBool())
        return fail("the spin button takes no tap (the tap hits " + answer["hit"].dump() +
                    "; machine state " + s->stateFields().dump() + ")");
    }
    ++r_.spins;
    g_.ledger.spinDrawn(s->session.drawnStops());
    g_.ledger.jackpotShown(s->session.progressiveAtTap());
    done_.fetch_add(1, std::memory_order_relaxed);
    waitWhileBusy("spin");
    // A player's choice after a win: double it now and then.
    if (opt_.policy == Policy::player && s->winMoney > 0 &&
        g_.visible(g_.machinePrefix() + "DONbtn") && uniform() < 0.05) {
      if (g_.tap(g_.machinePrefix() + "DONbtn")) {
        r_.doublesPlayed += 1;
        waitWhileBusy("double-or-nothing");
      }
    }
    check("after spin ", r_.spins);
    if (g_.ledger.stakes != r_.spins && !unpressedSpin_) {
      unpressedSpin_ = true;  // reported once
      fail("a bet taken without a press, after spin " + std::to_string(r_.spins) + " (" +
           std::to_string(g_.ledger.stakes) + " paid spins); machine state " +
           s->stateFields().dump());
    }
    sample();
  }

  // The player's visit: the lobby (hourly bonus), the highest machine open, a number of spins.
  void session() {
    if (g_.visible("lobby.hourlyBonusMc.collectBtn") && g_.tap("lobby.hourlyBonusMc.collectBtn"))
      for (int i = 0; i < 40; ++i) step();  // the coins fly, the count-up runs
    const double level = g_.level();
    for (auto it = shell::lobbyIcons.rbegin(); it != shell::lobbyIcons.rend(); ++it)
      if (it == shell::lobbyIcons.rend() - 1 || level >= it->unlockLevel) {
        g_.tap("lobby.iconHolder.game" + std::to_string(it->icon));
        break;
      }
    step();
    if (!g_.screen()) return fail("no machine opened from the lobby");
    const long length = 50 + static_cast<long>(uniform() * 250);
    for (long i = 0; i < length && r_.spins < opt_.spins && r_.failures.empty(); ++i) {
      chooseBet();
      if (uniform() < 0.01 && !g_.main->doubleTimerActive) watchVideo();
      spin();
    }
    // Back to the lobby with the back key, through the splash screen.
    g_.command("key back");
    for (int i = 0; i < splashMs / stepMs; ++i) step();
    if (g_.main->whatsOpen != "lobby") fail("the back key did not lead to the lobby");
  }

  // A share of the balance, on the highest rung it reaches.
  void chooseBet() {
    const double target = g_.balance() * (0.002 + 0.018 * uniform());
    double rung = machine::betLadder.front();
    for (double b : machine::betLadder)
      if (b <= target) rung = b;
    setBet(rung);
  }

  void watchVideo() {
    const std::string m = g_.machinePrefix();
    if (!g_.tap(m + "buttonCont.videoBtn")) return;
    r_.videosWatched += 1;
    for (const char* notice : {"started", "rewarded", "closed"}) {
      g_.command(std::string("ad ") + notice);
      step();
    }
  }

  const SimOptions& opt_;
  SimGame& g_;
  std::atomic<long>& done_;
  std::mt19937_64 choices_;
  PlayerResult r_;
  bool unpressedSpin_ = false;
  std::array<Taps, machineCount> taps_;
};

}  // namespace

uint64_t playerSeed(uint64_t runSeed, int index) {
  return mix(runSeed * 0x100000001b3ULL + static_cast<uint64_t>(index));
}

PlayerResult playGame(const SimOptions& options, int index, const std::string& libraryText,
                      std::atomic<long>& spinsDone) {
  std::string preset;
  if (options.policy == Policy::plain) {
    // Enough credits that the fixed bet never runs out.
    const double balance = options.bet * (2.0 * static_cast<double>(options.spins) + 10000);
    preset = "{\"balance\": " + platform::formatJsonNumber(balance) +
             ", \"levelNumber\": 1, \"diamond\": 0}";
  }
  SimGame game(playerSeed(options.seed, index), libraryText, preset);
  Player p(options, index, game, spinsDone);
  return p.run();
}

}  // namespace sim
