#pragma once
// Pointer gestures on the display tree. A press released where it began is a tap, as Runtime::tapAt;
// a press held in place for longPressMs is a long press; a mostly horizontal drag of at least
// swipeUnits is a swipe. A long press or a swipe that no element takes leaves the release a tap, so
// an element without those handlers sees taps exactly as before.
#include <cstdint>
#include <memory>

#include "platform/display_object.h"
#include "platform/geometry.h"

namespace platform {

class Runtime;

class Gestures {
 public:
  static constexpr double longPressMs = 600;
  // Design units; on a phone in portrait 960 units span about 400 CSS pixels.
  static constexpr double slopUnits = 64;    // a press that moves less than this stays in place
  static constexpr double swipeUnits = 160;  // horizontal travel of a swipe

  explicit Gestures(Runtime& rt) : rt_(rt) {}
  void down(Point design);
  void move(Point design);
  // What the release did: a tap (and whether a handler took it), a swipe or nothing more (the
  // long press was taken while held).
  enum class Outcome { tap, tapTaken, longPress, swipe, none };
  Outcome up(Point design);
  void cancel();
  bool pressed() const { return pressed_; }

 private:
  void heldLongEnough(uint64_t press);
  void moveTo(Point design);

  Runtime& rt_;
  bool pressed_ = false;
  bool moved_ = false;      // left the slop: no long press any more
  bool longTaken_ = false;  // the long press was taken: the release is no tap
  uint64_t press_ = 0;      // which press a long-press timer belongs to
  Point start_{}, last_{};
  std::shared_ptr<DisplayObject> pressedOn_;  // held: a handler may remove it from the tree
};

}  // namespace platform
