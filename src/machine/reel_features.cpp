// The two machine-specific reel features: gameFour's nudge of a reel resting half a symbol off one
// of its top symbols, and gameTwelve's free crazy respin onto the same stops after a small win.
#include "machine/machine_screen.h"

namespace machine {

namespace {
constexpr double nudgeSec = 0.5;
constexpr double nudgeGapSec = 1;  // nudges follow one another
constexpr double arrowSweepSec = 0.4;
constexpr int arrowSweeps = 4;
constexpr double evaluateAfterMs = 200;  // plus nudgePerMs for each nudge
constexpr double nudgePerMs = 1000;

constexpr double crazyWaitMs = 1300;
constexpr double shakeBy = 70;
constexpr double shakeMoveSec = 0.2;
constexpr int shakeMoves = 5;  // there and back, ending 70 away
}  // namespace

void MachineScreen::checkNudge(double n1, double n2, double n3) {
  auto self = shared_from_this();
  std::array<double, 3> values{n1, n2, n3};
  int nudges = 0;
  for (int n = 1; n <= 3; ++n) {
    const auto nudge = rules::nudgeFor(values[static_cast<size_t>(n - 1)]);
    if (!nudge) continue;
    if (auto r = reel(n)) {
      // Reel 3, nudged at once, takes over from its own settle.
      if (nudges == 0) rt.tweens.killTweensOf(r.get());
      platform::TweenOptions o;
      o.delaySec = nudgeGapSec * nudges;
      o.owner = self;
      // From the drawn stop by half a symbol; from 8.5 the wrapped strip shows symbol 0.
      rt.tweens.tween(
          r, nudgeSec,
          {platform::to("y", stopPosition(values[static_cast<size_t>(n - 1)]) + nudge->move)}, o);
    }
    values[static_cast<size_t>(n - 1)] = nudge->newValue;
    session.setShown(n, nudge->newValue);
    ++nudges;
    // The arrows sweep at once, without the reels' delay, and rest where the last sweep ends.
    if (auto arrow = elPtr("arrowReel" + std::to_string(n))) {
      rt.tweens.killTweensOf(arrow.get());
      arrow->y = nudge->arrowY;
      arrow->rotation = nudge->arrowRotation;
      platform::TweenOptions o;
      o.repeat = arrowSweeps - 1;
      o.reverse = false;
      rt.tweens.tween(arrow, arrowSweepSec, {platform::to("y", nudge->arrowToY)}, o);
    }
  }
  rt.clock.after(evaluateAfterMs + nudgePerMs * nudges,
                 [self, values] { self->checkPayout(values[0], values[1], values[2]); });
}

void MachineScreen::activateCrazy() {
  if (auto* d = el("DONbtn")) d->visible = false;
  // The session owes the respin's payment from here (saved with the count-up that started it).
  // After a spin the controls are still locked. A count-up not begun by a spin (a gift, a level-up
  // reward) may end here with them unlocked: lock them, or a spin pressed during the wait would
  // run free (crazyStatus is set) and the respin would then start a second spin over it.
  disableButton();
  auto self = shared_from_this();
  rt.clock.after(crazyWaitMs, [self] { self->shakeReels(); });
}

void MachineScreen::shakeReels() {
  auto self = shared_from_this();
  std::weak_ptr<MachineScreen> weak = self;
  for (int n = 1; n <= 3; ++n) {
    auto r = reel(n);
    if (!r) continue;
    platform::TweenOptions o;
    o.repeat = shakeMoves - 1;
    o.reverse = true;
    o.owner = self;
    if (n == 3)
      o.onComplete = [weak] {
        if (auto s = weak.lock()) s->moveReel();
      };
    rt.tweens.tween(r, shakeMoveSec, {platform::by("y", n == 2 ? shakeBy : -shakeBy)}, o);
  }
  // Without a reel 3 to shake, the respin still comes.
  if (!reel(3)) rt.clock.after(shakeMoveSec * shakeMoves * 1000, [self] { self->moveReel(); });
}

}  // namespace machine
