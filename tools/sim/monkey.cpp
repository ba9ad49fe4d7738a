// The monkey: random taps on whatever visible control takes taps, for a long virtual time, with
// the ledger checked after each tap, controls that stay locked reported, and every screen left by
// the back key now and then.
#include <random>
#include <vector>

#include "platform/format.h"
#include "sim_game.h"
#include "virtual_player.h"

namespace sim {

namespace {

constexpr double stuckMs = 60000;  // no spin, with its count-up, keeps the controls this long
constexpr int leaveEvery = 40;     // taps between two attempts to leave the screen in front

bool takesTaps(const platform::DisplayObject* n) {
  if (!n->mouseEnabled || !n->onTap) return false;
  for (const auto* p = n->parent(); p; p = p->parent())
    if (!p->mouseChildren) return false;
  return true;
}

double uniform01(std::mt19937_64& rng) { return std::uniform_real_distribution<double>(0, 1)(rng); }

// A tap on a control drawn at random among the visible ones that take taps; false when there is none.
bool tapAControl(SimGame& g, std::mt19937_64& rng) {
  std::vector<platform::DisplayObject*> controls;
  platform::forEachPresent(g.rt->stage.root.get(), [&](platform::DisplayObject* n) {
    if (takesTaps(n) && n->visibleOnPath()) controls.push_back(n);
  });
  if (controls.empty()) return false;
  auto* c = controls[static_cast<size_t>(uniform01(rng) * static_cast<double>(controls.size())) %
                     controls.size()];
  const platform::Rect b = c->boundsIn(g.rt->stage.root.get());
  g.rt->tapAt({b.x + b.w / 2, b.y + b.h / 2});
  return true;
}

// One random move: an open dialog answered most times, then the back key, an ad's notice or a
// tap on a control (counted in `taps`).
void randomMove(SimGame& g, std::mt19937_64& rng, int& taps) {
  if (g.rt->dialogOpen() && uniform01(rng) < 0.7) g.answerDialog();
  const double roll = uniform01(rng);
  if (roll < 0.03) {
    g.command("key back");
  } else if (roll < 0.05) {
    static const char* notices[] = {"dismissed", "started", "rewarded", "closed"};
    g.command(std::string("ad ") + notices[static_cast<int>(uniform01(rng) * 4) % 4]);
  } else if (tapAControl(g, rng)) {
    ++taps;
  }
}

// Every screen can be left: the back key, a few times, leads to the lobby. Returns the failure,
// or nothing when the lobby is in front.
std::string leaveToLobby(SimGame& g) {
  const std::string from = g.main->whatsOpen + (g.main->settingPage ? "+settings" : "") +
                           (g.main->leaderBoardOn ? "+leaderboard" : "");
  for (int i = 0;
       i < 4 && !(g.main->whatsOpen == "lobby" && !g.main->settingPage && !g.main->leaderBoardOn);
       ++i) {
    while (g.answerDialog()) {}
    g.command("key back");
    g.advance(5000);
  }
  while (g.answerDialog()) {}
  if (g.main->whatsOpen != "lobby" || g.main->settingPage || g.main->leaderBoardOn)
    return "the back key does not leave " + from;
  return "";
}

}  // namespace

PlayerResult monkeyGame(const SimOptions& options, int index, const std::string& libraryText) {
  PlayerResult r;
  r.seed = playerSeed(options.seed, index);
  SimGame g(r.seed, libraryText, "");
  std::mt19937_64 rng(r.seed ^ 0x6d6f6e6b6579ULL);
  auto fail = [&](const std::string& what) {
    r.failures.push_back("monkey seed " + std::to_string(r.seed) + " at " +
                         platform::formatPlain(std::floor(g.nowMs() / 1000)) + " s: " + what);
  };
  const double endMs = options.minutes * 60000;
  double lockedSince = -1;
  int taps = 0;
  try {
    while (g.nowMs() < endMs && r.failures.empty()) {
      randomMove(g, rng, taps);
      g.advance(50 + uniform01(rng) * 2000);
      if (g.ledger.expectedBalance() != g.balance()) {
        ++r.ledgerViolations;
        fail("balance " + platform::formatPlain(g.balance()) + ", ledger " +
             platform::formatPlain(g.ledger.expectedBalance()));
      }
      auto* s = g.screen();
      // A wheel waiting for its button keeps the controls locked by design.
      if (s && s->controlsLocked() && !s->wheelUp()) {
        if (lockedSince < 0) lockedSince = g.nowMs();
        else if (g.nowMs() - lockedSince > stuckMs)
          fail(std::string(rules::machineName(s->id())) + ": controls locked for over 60 s");
      } else {
        lockedSince = -1;
      }
      if (taps > 0 && taps % leaveEvery == 0 && r.failures.empty()) {
        if (const std::string failure = leaveToLobby(g); !failure.empty()) fail(failure);
        lockedSince = -1;
        ++taps;
      }
    }
  } catch (const std::exception& e) { fail(std::string("exception: ") + e.what()); }
  // Whatever is still counting ends; every part reported must then have been credited.
  if (r.failures.empty()) {
    g.advance(120000);
    if (g.ledger.uncredited() != 0)
      fail("count-ups of " + platform::formatPlain(g.ledger.uncredited()) +
           " credits reported but never credited");
    if (g.ledger.expectedBalance() != g.balance())
      fail("the balance is not the ledger's at the end");
  }
  g.ledger.closeSpin();
  r.virtualMs = g.nowMs();
  for (const auto& m : g.ledger.machines) r.spins += static_cast<long>(m.spins);
  return r;
}

}  // namespace sim
