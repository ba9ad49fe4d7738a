// The celebration of a big spin win: a full-screen overlay with the tier's headline, the amount
// counting with the win's own count-up, a coin shower, the tier's sound and a vibration. A tap
// skips it: the count-up jumps to its end and credits exactly the same.
#include "machine/celebration.h"

#include <cassert>

#include "machine/machine_screen.h"
#include "platform/format.h"

namespace machine {

namespace {
constexpr int coins = 24;
constexpr double coinFallSec = 1.6;
constexpr double popSec = 0.35;
}  // namespace

CelebrationTier tierOf(double win, double bet) {
  if (bet <= 0) return CelebrationTier::none;
  for (const auto& level : celebrationLevels)
    if (win >= level.fromBets * bet) return level.tier;
  return CelebrationTier::none;
}

const CelebrationLevel& levelOf(CelebrationTier tier) {
  for (const auto& level : celebrationLevels)
    if (level.tier == tier) return level;
  assert(false && "levelOf needs a tier other than none");
  return celebrationLevels[0];
}

std::string_view tierName(CelebrationTier tier) {
  return tier == CelebrationTier::none ? "none" : levelOf(tier).name;
}

// Called with a spin's own win as it will be counted (doubling and multiplier applied); gifts and
// bonus credits never come here.
void MachineScreen::celebrate(double amount) {
  const CelebrationTier tier = tierOf(amount, betMoney);
  if (tier == CelebrationTier::none || !rt.library.hasClass("celebration")) return;
  const CelebrationLevel& level = levelOf(tier);
  skipCelebration();  // nothing left of an earlier one
  celebrationTier = tier;
  countSkipped = false;
  celebrationPage = rt.create("celebration");
  celebrationPage->name = "celebration";
  std::weak_ptr<MachineScreen> weak = weak_from_this();
  celebrationPage->onTap = [weak](platform::TapEvent&) {
    if (auto s = weak.lock()) s->skipCelebration();
  };
  if (auto* frame = celebrationPage->find("tierFrame")) frame->gotoAndStop(static_cast<int>(tier));
  if (auto* title = celebrationPage->find("celebrationTitle"))
    title->text = std::string(level.title);
  view_->addChild(celebrationPage);
  // One banner: the machine's own BIG WIN! banner, lit by the same win a moment before, gives way
  // to the tier's.
  if (auto* big = el("bigWinLight"); big && big->visible) {
    big->visible = false;
    big->gotoAndStop(1);
  }
  // The amount follows the count-up (showCountedWin).
  if (auto* count = celebrationPage->find("celebrationAmount"))
    count->text = platform::formatGrouped(winMoneyAnim);

  if (auto title = celebrationPage->childPtr("celebrationTitle")) {
    title->scaleX = title->scaleY = 0.2;
    platform::TweenOptions o;
    o.ease = platform::Ease::backOut(1.7);
    rt.tweens.tween(title, popSec, {platform::to("scaleX", 1), platform::to("scaleY", 1)}, o);
  }
  // The coins fall from above the screen, each from its own column and at its own delay.
  if (rt.library.hasClass("coinNew"))
    for (int i = 0; i < coins; ++i) {
      auto coin = rt.create("coinNew");
      coin->x = -440 + (880.0 * ((i * 7) % coins)) / coins;
      coin->y = -100;
      coin->mouseEnabled = false;
      celebrationPage->addChild(coin);
      platform::TweenOptions o;
      o.delaySec = 0.07 * i;
      o.repeat = -1;
      rt.tweens.tween(coin, coinFallSec, {platform::to("y", 1900), platform::to("rotation", 360)},
                      o);
    }
  rt.sound.play(std::string(level.sound));
  buzz(level.vibrateMs);
}

// A tap: a count-up under way jumps to its end; once it has ended the overlay goes.
void MachineScreen::skipCelebration() {
  if (!celebrationPage) return;
  if (bonusState_.countUpsUnderWay > 0) {
    countSkipped = true;
    return;
  }
  rt.tweens.killTweensOf(celebrationPage.get());
  for (auto* c : celebrationPage->children()) rt.tweens.killTweensOf(c);
  celebrationPage->removeFromParent();
  celebrationPage.reset();
  celebrationTier = CelebrationTier::none;
}

// The win has counted up: the overlay shows the full amount a moment longer, fading, and lets taps
// through to the machine, whose controls are free again as after any count-up.
void MachineScreen::celebrationCounted() {
  countSkipped = false;
  if (!celebrationPage || !celebrationPage->mouseEnabled) return;
  if (auto* count = celebrationPage->find("celebrationAmount"))
    count->text = platform::formatGrouped(winMoneyAnim);
  celebrationPage->mouseEnabled = false;
  celebrationPage->mouseChildren = false;
  platform::TweenOptions fade;
  fade.delaySec = celebrationHoldMs / 2000;
  rt.tweens.tween(celebrationPage, celebrationHoldMs / 2000, {platform::to("alpha", 0)}, fade);
  std::weak_ptr<DisplayObject> page = celebrationPage;
  std::weak_ptr<MachineScreen> weak = weak_from_this();
  rt.clock.after(celebrationHoldMs, [weak, page] {
    auto s = weak.lock();
    if (s && s->celebrationPage && s->celebrationPage == page.lock()) s->skipCelebration();
  });
}

}  // namespace machine
