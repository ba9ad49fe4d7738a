/*
 * Runs timers and one-shot calls on virtual time that moves only when advanceTo() is called. Both
 * kinds wait as entries in one unsorted list; popDue() picks the earliest, and the time is set to
 * its due moment before it runs. A repeating timer puts itself back in the list at each firing.
 * Frame listeners are kept apart and run only through runFrameListeners().
 */
#include "platform/clock.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace platform {

Timer::Timer(Clock& clock, double delayMs, int repeatCount, std::weak_ptr<void> owner)
    : clock_(clock), delayMs_(delayMs), repeatCount_(repeatCount), owner_(std::move(owner)) {}

// A scheduled timer is held by the clock, so it is never destroyed while running.
Timer::~Timer() = default;

// The count is kept, so a completed counted timer needs reset() before it can make a full run
// again.
void Timer::start() {
  if (running_) return;
  running_ = true;
  dueMs_ = clock_.nowMs() + delayMs_;
  clock_.schedule(this);
}

void Timer::stop() {
  if (!running_) return;
  running_ = false;
  clock_.unschedule(this);
}

void Timer::reset() {
  stop();
  count_ = 0;
}

// The clock has already taken this firing's entry out. The next one is scheduled before the
// callbacks run, so that a stop() inside onTimer finds it and removes it.
void Timer::fire() {
  ++count_;
  bool last = repeatCount_ > 0 && count_ >= repeatCount_;
  if (last) {
    running_ = false;
  } else {
    // Counted from the last due time, not from the end of the advance: a 100 ms timer started at 0
    // fires at 100, 200 and 300 in a single advance to 350.
    dueMs_ += delayMs_;
    clock_.schedule(this);
  }
  // Callbacks may stop, reset, restart or destroy other timers; this one is kept alive by the
  // caller for the duration of the call.
  if (onTimer) onTimer();
  // Decided before onTimer ran, so a stop() or reset() in there does not hold back the completion.
  if (last && onComplete) onComplete();
}

Clock::~Clock() {
  // Timers still scheduled hold owners; drop them without firing.
  for (auto& e : entries_)
    if (e.timer) e.timer->running_ = false;
  // Moved to a local so that whatever is destroyed with the entries finds an empty list and timers
  // already marked as stopped.
  auto entries = std::move(entries_);
}

std::shared_ptr<Timer> Clock::createTimer(double delayMs, int repeatCount,
                                          std::weak_ptr<void> owner) {
  assert(delayMs >= 0 && "Timer delay must not be negative");
  return std::make_shared<Timer>(*this, delayMs, repeatCount, std::move(owner));
}

uint64_t Clock::after(double delayMs, std::function<void()> fn, std::function<bool()> needsFrame) {
  Entry e;
  e.dueMs = nowMs_ + delayMs;
  e.seq = nextSeq_++;
  e.fn = std::move(fn);
  e.needsFrame = std::move(needsFrame);
  dueAtLeast_ = std::min(dueAtLeast_, e.dueMs);
  entries_.push_back(std::move(e));
  return entries_.back().seq;
}

// Relies on after() adding its entry at the end of the list.
uint64_t Clock::afterFramesFree(double delayMs, std::function<void()> fn,
                                std::function<bool()> framesFree) {
  const uint64_t id = after(delayMs, std::move(fn));
  entries_.back().framesFree = std::move(framesFree);
  return id;
}

// Timer entries are passed over, and an id that has already run matches nothing. The bound in
// dueAtLeast_ may now be too low, which costs one search at most.
void Clock::cancel(uint64_t id) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return !e.timer && e.seq == id; }),
                 entries_.end());
}

void Clock::schedule(Timer* t) {
  Entry e;
  e.dueMs = t->dueMs_;
  e.seq = nextSeq_++;
  t->seq_ = e.seq;
  e.timer = t->shared_from_this();
  // Taken anew for each firing; with no owner, or one already gone, the timer still fires.
  e.keepAlive = t->owner_.lock();
  dueAtLeast_ = std::min(dueAtLeast_, e.dueMs);
  entries_.push_back(std::move(e));
}

void Clock::unschedule(Timer* t) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return e.timer.get() == t; }),
                 entries_.end());
}

// Takes out the entry with the smallest due time within the limit, the lower sequence number
// winning a tie. A search that finds nothing raises the bound to the true earliest time: with
// entries at 40 and 90 and a limit of 30 it becomes 40, and later calls below 40 return at once.
bool Clock::popDue(double limitMs, Entry& out) {
  // Most frames have nothing due: the bound answers without a search.
  if (dueAtLeast_ > limitMs) return false;
  auto best = entries_.end();
  double earliest = std::numeric_limits<double>::infinity();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    earliest = std::min(earliest, it->dueMs);
    if (it->dueMs > limitMs) continue;
    if (best == entries_.end() || it->dueMs < best->dueMs ||
        (it->dueMs == best->dueMs && it->seq < best->seq))
      best = it;
  }
  if (best == entries_.end()) {
    dueAtLeast_ = earliest;
    return false;
  }
  out = std::move(*best);
  entries_.erase(best);
  return true;
}

void Clock::advanceTo(double target) {
  if (target < nowMs_) target = nowMs_;
  Entry e;
  while (popDue(target, e)) {
    // Set before the callback, so that delays started inside it count from this moment: a call due
    // at 10 that asks for 15 more is due at 25, and still runs in an advance to 50.
    nowMs_ = std::max(nowMs_, e.dueMs);
    if (e.timer) {
      std::shared_ptr<void> keep = std::move(e.keepAlive);
      std::shared_ptr<Timer> timer = std::move(e.timer);
      timer->fire();
    } else {
      // Moved out so that the function and what it holds are released before the next entry runs.
      auto fn = std::move(e.fn);
      fn();
    }
  }
  nowMs_ = target;
}

double Clock::nextFrameDueMs() const {
  double due = std::numeric_limits<double>::infinity();
  for (const Entry& e : entries_)
    if (e.dueMs < due && (!e.needsFrame || e.needsFrame())) due = e.dueMs;
  return due;
}

double Clock::nextFrameBoundMs() const {
  double due = std::numeric_limits<double>::infinity();
  for (const Entry& e : entries_)
    if (e.dueMs < due && (!e.needsFrame || e.needsFrame()) && !(e.framesFree && e.framesFree()))
      due = e.dueMs;
  return due;
}

uint64_t Clock::addFrameListener(std::function<void(double)> fn) {
  uint64_t id = nextSeq_++;
  // Listeners added during the run start with the next frame.
  (runningListeners_ ? addedDuringRun_ : frameListeners_).push_back({id, std::move(fn)});
  return id;
}

void Clock::removeFrameListener(uint64_t id) {
  // Marked here and dropped after the run, so a listener may remove itself or another.
  for (auto* list : {&frameListeners_, &addedDuringRun_})
    for (auto& l : *list)
      if (l.id == id) l.removed = true;
  if (!runningListeners_)
    frameListeners_.erase(std::remove_if(frameListeners_.begin(), frameListeners_.end(),
                                         [](const FrameListener& l) { return l.removed; }),
                          frameListeners_.end());
}

void Clock::runFrameListeners(double dtMs) {
  if (frameListeners_.empty()) return;
  runningListeners_ = true;
  for (auto& l : frameListeners_)
    if (!l.removed) l.fn(dtMs);
  runningListeners_ = false;
  frameListeners_.erase(std::remove_if(frameListeners_.begin(), frameListeners_.end(),
                                       [](const FrameListener& l) { return l.removed; }),
                        frameListeners_.end());
  // Joined only now, after the loop over the main list has ended; one added and removed within the
  // same run is dropped unheard.
  for (auto& l : addedDuringRun_)
    if (!l.removed) frameListeners_.push_back(std::move(l));
  addedDuringRun_.clear();
}

}  // namespace platform
