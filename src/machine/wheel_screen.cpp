// spinWheel: slide-in, roller and light, the turn on the first press, the slide-out.
#include "machine/wheel_screen.h"

#include "machine/machine_screen.h"
#include "platform/log.h"

namespace machine {

namespace {
constexpr double hiddenY = -600;
constexpr double slideSec = 0.75;
constexpr double rollerTurnSec = 2;
constexpr double lightFadeSec = 2;
constexpr double turnSec = 5;
constexpr double turnsBeforeStop = 4;
constexpr double turnOvershoot = 0.3;
constexpr double tallStretch = 1.15;  // the machine screen's stretch on tall screens
}  // namespace

WheelScreen::WheelScreen(MachineScreen& owner) : owner_(owner), rt_(owner.rt) {
  view = rt_.create("spinWheel");
  view->name = "spinWheel";
}

void WheelScreen::show() {
  owner_.view()->addChild(view);
  // The page lies inside the stretched machine screen; undo the stretch so the wheel stays round.
  if (owner_.aspect >= 2) view->scaleY /= tallStretch;
  view->y = hiddenY;
  rt_.tweens.tween(view, slideSec, {platform::to("y", 0)});

  platform::TweenOptions forever;
  forever.ease = platform::Ease::linear();
  forever.repeat = -1;
  if (auto roller = view->childPtr("roller")) {
    forever.reverse = false;
    rt_.tweens.tween(roller, rollerTurnSec, {platform::by("rotation", 360)}, forever);
  }
  if (auto* lights = view->find("spinWheelLight"))
    if (auto light = lights->childPtr("light1")) {
      forever.reverse = true;
      rt_.tweens.tween(light, lightFadeSec, {platform::to("alpha", 0)}, forever);
    }
  decorations_.start(rt_, *view);

  std::weak_ptr<WheelScreen> weak = weak_from_this();
  if (auto* btn = view->find("spinWheelBtn"))
    btn->onTap = [weak](platform::TapEvent&) {
      if (auto w = weak.lock()) w->spinTheWheel();
    };
}

void WheelScreen::dealIn() {
  if (pressedEarly_) spinTheWheel();
}

void WheelScreen::spinTheWheel() {
  if (spun_) return;  // one turn per wheel screen
  if (owner_.wheelDealWaiting) {
    pressedEarly_ = true;
    return;
  }
  spun_ = true;
  {
    platform::Random::Dealt dealt(rt_.random, owner_.session.wheelValues());
    winId = drawWinId(rt_.random);
  }
  owner_.winId = winId;
  owner_.wheelPrizeDrawn(
      rules::wheelSectors(rules::WheelKind::separateScreen)[static_cast<size_t>(winId)]);
  const double angle =
      rules::wheelSectors(rules::WheelKind::separateScreen)[static_cast<size_t>(winId)].finalAngle;
  std::weak_ptr<WheelScreen> weak = weak_from_this();
  auto wheel = view->childPtr("wheel");
  if (!wheel) {
    platform::logWarning(
        "spinWheel: the artwork has no \"wheel\"; the prize is paid without a turn");
    auto keep = owner_.shared_from_this();
    rt_.clock.after(0, [weak, keep] {
      if (auto w = weak.lock()) w->spinOver();
    });
    return;
  }
  platform::TweenOptions o;
  o.ease = platform::Ease::backOut(turnOvershoot);
  o.owner = owner_.shared_from_this();  // a wheel left turning still pays
  o.onComplete = [weak] {
    if (auto w = weak.lock()) w->spinOver();
  };
  rt_.tweens.tween(wheel, turnSec, {platform::to("rotation", 360 * turnsBeforeStop + angle)}, o);
  if (owner_.onStage()) spinSound_ = rt_.sound.play("wheelSpinSnd");
}

void WheelScreen::spinOver() {
  if (spinSound_) {
    spinSound_->stop();
    spinSound_.reset();
  }
  // The owner may drop this wheel screen inside removeSpinWheel; keep it for the rest of the call.
  auto keep = shared_from_this();
  owner_.removeSpinWheel(
      rules::wheelSectors(rules::WheelKind::separateScreen)[static_cast<size_t>(winId)]);
  if (owner_.onStage()) rt_.sound.play("wheelSpinEndSnd");
}

void WheelScreen::slideOut(const std::function<void()>& done) {
  if (!owner_.onStage()) {
    // Nobody sees the slide; the prize goes on at once.
    close();
    done();
    return;
  }
  platform::TweenOptions o;
  o.owner = owner_.shared_from_this();
  std::weak_ptr<WheelScreen> weak = weak_from_this();
  o.onComplete = [weak, done] {
    if (auto w = weak.lock()) w->close();
    done();
  };
  rt_.tweens.tween(view, slideSec, {platform::to("y", hiddenY)}, o);
}

void WheelScreen::close() {
  decorations_.stop();
  if (spinSound_) {
    spinSound_->stop();
    spinSound_.reset();
  }
  for (const char* name : {"roller", "spinWheelLight.light1", "wheel"})
    if (auto* e = view->find(name)) rt_.tweens.killTweensOf(e);
  rt_.tweens.killTweensOf(view.get());
  view->removeFromParent();
}

}  // namespace machine
