#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_object.h"

namespace platform {

class Clock;

enum class EaseKind { Linear, QuadOut, QuintOut, BackOut };

struct Ease {
  EaseKind kind = EaseKind::QuadOut;  // the engine's default
  double overshoot = 1.70158;         // back ease-out only
  static Ease linear() { return {EaseKind::Linear}; }
  static Ease quadOut() { return {EaseKind::QuadOut}; }
  static Ease quintOut() { return {EaseKind::QuintOut}; }
  static Ease backOut(double overshoot) { return {EaseKind::BackOut, overshoot}; }
  double operator()(double t) const;
};

// A target value: absolute, or relative to the value at the tween's start ("+5000").
struct TweenValue {
  std::string prop;
  double value = 0;
  bool relative = false;
};
inline TweenValue to(std::string prop, double v) { return {std::move(prop), v, false}; }
inline TweenValue by(std::string prop, double v) { return {std::move(prop), v, true}; }

struct TweenOptions {
  Ease ease;
  double delaySec = 0;
  int repeat = 0;       // further plays; -1 forever
  bool reverse = true;  // each repeat plays back the one before
  std::function<void()> onComplete{};
  std::weak_ptr<void> owner{};  // kept alive while the tween runs
  // 0: the values move on every frame. Otherwise they move in this many steps a second, all on
  // the same beat of the clock, so that the frames in between change nothing and need not run.
  double stepsPerSec = 0;
};

// Decorations that turn, pulse or blink for ever step at this rate: steady to the eye, and the
// page rests between the steps instead of drawing every frame.
constexpr double decorationStepsPerSec = 12;

// Owns the running tweens. Progress is computed from the time since the tween began, so one
// big step equals many small ones, and leftover time carries into the next repeat. A tween
// added while the tweens are being stepped starts with the next step; a tween ended during a
// step is dropped at once and never completes. Completion handlers run inside the step.
class Tweens {
 public:
  explicit Tweens(Clock& clock) : clock_(clock) {}

  uint64_t tween(const DisplayObject::Ptr& target, double durationSec,
                 const std::vector<TweenValue>& values, TweenOptions options = {});
  // Any numeric value through a setter: from -> to.
  uint64_t tweenValue(const void* key, double from, double to, double durationSec,
                      std::function<void(double)> set, TweenOptions options = {});
  // Ends every tween of the target without completing it (values stay where they are).
  void killTweensOf(const void* target);
  void kill(uint64_t id);
  bool isTweening(const void* target) const;
  size_t count() const;
  bool any() const;  // count() > 0

  // Full colour tint over a duration, and its removal.
  uint64_t tint(const DisplayObject::Ptr& target, uint32_t color, double durationSec);
  uint64_t removeTint(const DisplayObject::Ptr& target, double durationSec);

  void step();  // at the clock's current time

  // Until when stepping the tweens would only move plain numbers (position, scale, rotation,
  // alpha, tint) as a function of the time: the earliest time a tween starts or plays its last
  // play out (+inf with no tween). Nothing when a tween calls a setter or sets a width or height,
  // whose effect depends on more than the time (the content's bounds, whatever the setter does).
  std::optional<double> timeOnlyUntilMs() const;
  // The earliest time a tween moves anything: now (the clock's time) while one plays on every
  // frame, the next beat while the playing ones step, a delayed one's start otherwise (+inf with
  // no tween).
  double movesFromMs() const;

 private:
  struct Channel {
    Prop prop = Prop::none;
    double DisplayObject::*field = nullptr;  // set straight for the plain numeric properties
    double start = 0, end = 0, target = 0;
    bool relative = false;
  };
  // What a step reads comes first; the rest is for starting and ending the tween.
  struct Tween {
    double beginMs;  // start of the first play, after the delay
    double durationMs;
    double stepMs;   // 0: every frame
    int totalPlays;  // plays in all; -1 forever
    bool reverse;
    bool started = false;
    bool dead = false;
    bool timeOnly = true;  // sets plain numbers only (no setter, width or height)
    Ease ease;
    std::vector<Channel> channels;
    std::function<void(double)> setter;  // tweenValue
    uint64_t id;
    const void* key;
    DisplayObject::Ptr target;
    std::function<void()> onComplete;
    std::shared_ptr<void> keep;  // the owner, held until the tween ends
  };
  uint64_t add(const std::shared_ptr<Tween>& t, double durationSec, TweenOptions options);
  void begin(Tween& t);
  static void apply(Tween& t, double progress, bool backwards);
  void finish(Tween& t);

  Clock& clock_;
  uint64_t nextId_ = 1;
  std::vector<std::shared_ptr<Tween>> tweens_;
  bool stepping_ = false;
};

}  // namespace platform
