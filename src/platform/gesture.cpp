#include "platform/gesture.h"

#include <cmath>

#include "platform/runtime.h"

namespace platform {

namespace {
// The nearest element from n up that has the handler `member`, held for the call.
template <class Handler>
DisplayObject::Ptr nearestWith(DisplayObject* n, Handler DisplayObject::*member) {
  for (; n; n = n->parent())
    if (n->*member) return n->self();
  return nullptr;
}
void journalPoint(Runtime& rt, const char* what, Point p) {
  if (rt.journal.recording())
    rt.journalNote(std::string(what) + " " + Journal::formatMs(p.x) + " " + Journal::formatMs(p.y));
}
}  // namespace

void Gestures::down(Point design) {
  journalPoint(rt_, "down", design);
  pressed_ = true;
  moved_ = false;
  longTaken_ = false;
  start_ = last_ = design;
  DisplayObject* hit = hitTest(rt_.stage.root.get(), design);
  pressedOn_ = hit ? hit->self() : nullptr;
  const uint64_t press = ++press_;
  rt_.clock.after(longPressMs, [this, press] { heldLongEnough(press); });
}

void Gestures::move(Point design) {
  // Moves without a press change nothing, and are not journaled.
  if (!pressed_) return;
  journalPoint(rt_, "move", design);
  moveTo(design);
}

void Gestures::moveTo(Point design) {
  last_ = design;
  if (std::hypot(design.x - start_.x, design.y - start_.y) >= slopUnits) moved_ = true;
}

void Gestures::heldLongEnough(uint64_t press) {
  // A later press, a release or a drag has made this timer stale.
  if (press != press_ || !pressed_ || moved_) return;
  if (auto taker = nearestWith(pressedOn_.get(), &DisplayObject::onLongPress)) {
    longTaken_ = true;
    auto handler = taker->onLongPress;
    handler();
  }
}

Gestures::Outcome Gestures::up(Point design) {
  if (!pressed_) return Outcome::none;
  journalPoint(rt_, "up", design);
  moveTo(design);
  pressed_ = false;
  auto on = std::move(pressedOn_);
  if (longTaken_) return Outcome::longPress;
  const double dx = design.x - start_.x, dy = design.y - start_.y;
  if (std::abs(dx) >= swipeUnits && std::abs(dx) > 2 * std::abs(dy)) {
    if (auto taker = nearestWith(on.get(), &DisplayObject::onSwipe)) {
      auto handler = taker->onSwipe;
      handler(dx < 0 ? -1 : 1);
      return Outcome::swipe;
    }
  }
  // A drag is no tap, as a finger sliding off a button does not press it.
  if (moved_) return Outcome::none;
  return rt_.gestureTap(design).handled ? Outcome::tapTaken : Outcome::tap;
}

void Gestures::cancel() {
  if (pressed_) rt_.journalNote("cancel");
  pressed_ = false;
  pressedOn_.reset();
}

}  // namespace platform
