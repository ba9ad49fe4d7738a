#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/clock.h"

namespace platform {

namespace {
// The member behind a property that is a plain number (width and height scale instead).
double DisplayObject::*fieldOf(Prop p) {
  switch (p) {
    case Prop::x: return &DisplayObject::x;
    case Prop::y: return &DisplayObject::y;
    case Prop::scaleX: return &DisplayObject::scaleX;
    case Prop::scaleY: return &DisplayObject::scaleY;
    case Prop::rotation: return &DisplayObject::rotation;
    case Prop::alpha: return &DisplayObject::alpha;
    case Prop::tintAmount: return &DisplayObject::tintAmount;
    default: return nullptr;
  }
}
}  // namespace

double Ease::operator()(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  switch (kind) {
    case EaseKind::Linear: return t;
    case EaseKind::QuadOut: return -t * (t - 2);
    case EaseKind::QuintOut: {
      double u = t - 1;
      return u * u * u * u * u + 1;
    }
    case EaseKind::BackOut: {
      double u = t - 1;
      return u * u * ((overshoot + 1) * u + overshoot) + 1;
    }
  }
  return t;
}

uint64_t Tweens::add(const std::shared_ptr<Tween>& t, double durationSec, TweenOptions options) {
  t->id = nextId_++;
  t->durationMs = std::max(0.0, durationSec * 1000.0);
  t->beginMs = clock_.nowMs() + options.delaySec * 1000.0;
  t->stepMs = options.stepsPerSec > 0 ? 1000.0 / options.stepsPerSec : 0;
  t->totalPlays = options.repeat < 0 ? -1 : options.repeat + 1;
  t->reverse = options.reverse;
  t->ease = options.ease;
  t->onComplete = std::move(options.onComplete);
  t->keep = options.owner.lock();
  t->timeOnly = !t->setter && std::all_of(t->channels.begin(), t->channels.end(),
                                          [](const Channel& c) { return c.field != nullptr; });
  tweens_.push_back(t);
  return t->id;
}

uint64_t Tweens::tween(const DisplayObject::Ptr& target, double durationSec,
                       const std::vector<TweenValue>& values, TweenOptions options) {
  auto t = std::make_shared<Tween>();
  t->key = target.get();
  t->target = target;
  for (const auto& v : values) {
    const Prop prop = propFromName(v.prop);
    t->channels.push_back({prop, fieldOf(prop), 0, 0, v.value, v.relative});
  }
  return add(t, durationSec, std::move(options));
}

uint64_t Tweens::tweenValue(const void* key, double from, double to, double durationSec,
                            std::function<void(double)> set, TweenOptions options) {
  auto t = std::make_shared<Tween>();
  t->key = key;
  t->setter = std::move(set);
  t->channels.push_back({Prop::none, nullptr, from, to, to, false});
  return add(t, durationSec, std::move(options));
}

uint64_t Tweens::tint(const DisplayObject::Ptr& target, uint32_t color, double durationSec) {
  target->tintColor = color;
  return tween(target, durationSec, {to("tintAmount", 1)});
}

uint64_t Tweens::removeTint(const DisplayObject::Ptr& target, double durationSec) {
  return tween(target, durationSec, {to("tintAmount", 0)});
}

void Tweens::killTweensOf(const void* target) {
  for (auto& t : tweens_)
    if (t->key == target) t->dead = true;
  if (!stepping_)
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->dead; }),
                  tweens_.end());
}

void Tweens::kill(uint64_t id) {
  for (auto& t : tweens_)
    if (t->id == id) t->dead = true;
}

bool Tweens::isTweening(const void* target) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](auto& t) { return !t->dead && t->key == target; });
}

bool Tweens::any() const {
  return std::any_of(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->dead; });
}

size_t Tweens::count() const {
  return static_cast<size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->dead; }));
}

std::optional<double> Tweens::timeOnlyUntilMs() const {
  double until = std::numeric_limits<double>::infinity();
  for (const auto& t : tweens_) {
    if (t->dead) continue;
    if (!t->timeOnly) return std::nullopt;
    if (!t->started) until = std::min(until, t->beginMs);
    else if (t->totalPlays >= 0)
      until = std::min(until, t->beginMs + t->durationMs * t->totalPlays);
  }
  return until;
}

namespace {
// The last beat of a stepping tween at or before `ms`.
double beatAtOrBefore(double ms, double stepMs) { return std::floor(ms / stepMs) * stepMs; }
}  // namespace

double Tweens::movesFromMs() const {
  const double now = clock_.nowMs();
  double from = std::numeric_limits<double>::infinity();
  for (const auto& t : tweens_) {
    if (t->dead) continue;
    if (!t->started && t->beginMs > now) from = std::min(from, t->beginMs);
    else if (t->stepMs <= 0) return now;
    else from = std::min(from, beatAtOrBefore(now, t->stepMs) + t->stepMs);
  }
  return from;
}

void Tweens::begin(Tween& t) {
  t.started = true;
  if (t.setter) return;
  for (auto& c : t.channels) {
    c.start = t.target->getProperty(c.prop).value_or(0);
    c.end = c.relative ? c.start + c.target : c.target;
  }
}

void Tweens::apply(Tween& t, double progress, bool backwards) {
  double e = t.ease(progress);
  if (backwards) e = 1 - e;
  if (t.setter) {
    for (const auto& c : t.channels) t.setter(c.start + (c.end - c.start) * e);
    return;
  }
  for (const auto& c : t.channels) {
    const double v = c.start + (c.end - c.start) * e;
    if (c.field) t.target.get()->*c.field = v;
    else t.target->setProperty(c.prop, v);
  }
}

// Rests on the end of the last play and runs the completion handler.
void Tweens::finish(Tween& t) {
  const bool lastBackwards = t.reverse && ((t.totalPlays - 1) % 2 == 1);
  apply(t, 1.0, lastBackwards);
  t.dead = true;
  // Runs after the tween is marked finished, so the handler may start new tweens on the same
  // target (they begin with the next step) or end others (they never complete). Nothing of the
  // tween is touched after it: a tween added by the handler may move the list.
  if (t.onComplete) {
    auto keep = std::move(t.keep);
    auto fn = std::move(t.onComplete);
    fn();
  }
}

void Tweens::step() {
  const double now = clock_.nowMs();
  stepping_ = true;
  const size_t n = tweens_.size();  // tweens added by callbacks wait for the next step
  for (size_t i = 0; i < n; ++i) {
    // Not copied: tweens ended during the step are only marked, and the vector growing moves the
    // pointers, not the tweens.
    Tween& t = *tweens_[i];
    if (t.dead || now < t.beginMs) continue;
    if (!t.started) begin(t);
    // A stepping tween shows the value of its last beat (never one before it began).
    const double elapsed =
        t.stepMs > 0 ? std::max(0.0, beatAtOrBefore(now, t.stepMs) - t.beginMs) : now - t.beginMs;
    if (t.durationMs > 0) {
      const double plays = elapsed / t.durationMs;
      // The whole plays done reach the total exactly when the quotient does.
      if (t.totalPlays < 0 || plays < t.totalPlays) {
        const int play = static_cast<int>(plays);
        // In the first play the quotient is the progress itself (one division, not two).
        const double progress = play == 0 ? plays : (elapsed - play * t.durationMs) / t.durationMs;
        apply(t, progress, t.reverse && (play % 2 == 1));
        continue;
      }
    } else if (t.totalPlays < 0) {
      apply(t, 1.0, false);  // no length, played forever: rests on its end
      continue;
    }
    finish(t);
  }
  stepping_ = false;
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->dead; }),
                tweens_.end());
}

}  // namespace platform
