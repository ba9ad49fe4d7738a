#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace platform {

class Clock;

// A Flash-style timer: fires every delayMs, repeatCount times (0: until stopped).
// While it runs, the clock holds the timer and the owner given at creation, so whatever the
// callbacks touch stays alive until the timer has stopped or completed.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  Timer(Clock& clock, double delayMs, int repeatCount, std::weak_ptr<void> owner);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  std::function<void()> onTimer;     // each firing
  std::function<void()> onComplete;  // after the last firing of a counted timer

  void start();  // no effect while running
  void stop();   // keeps the count
  void reset();  // stops and clears the count
  bool running() const { return running_; }
  int currentCount() const { return count_; }
  int repeatCount() const { return repeatCount_; }
  double delayMs() const { return delayMs_; }
  void setDelayMs(double ms) { delayMs_ = ms; }

 private:
  friend class Clock;
  void fire();
  Clock& clock_;
  double delayMs_;
  int repeatCount_;
  int count_ = 0;
  bool running_ = false;
  double dueMs_ = 0;
  uint64_t seq_ = 0;
  std::weak_ptr<void> owner_;
};

// Virtual time in milliseconds, advanced by the runtime frame by frame. Timers fire at their own
// due times in order (ties in the order they were started); a timer started inside a callback is
// due from the moment of that callback and fires in the same advance if it comes due within it.
class Clock {
 public:
  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  ~Clock();

  double nowMs() const { return nowMs_; }

  std::shared_ptr<Timer> createTimer(double delayMs, int repeatCount = 0,
                                     std::weak_ptr<void> owner = {});
  // A one-shot call after delayMs; the function (and what it holds) is released after it runs.
  // Returns an id for cancel(). `needsFrame`, when given, says whether the call may change what a
  // frame shows or runs; while it says no, the runtime need not run the frames around it (the
  // call still runs at its own time).
  uint64_t after(double delayMs, std::function<void()> fn, std::function<bool()> needsFrame = {});
  // A one-shot call that, while `framesFree` says so, reads nothing the frames move (tweens,
  // clips, frame listeners): the headless runtime may count off the frames before it. It still
  // runs at its own time and still wakes a resting page (what it changes is shown).
  uint64_t afterFramesFree(double delayMs, std::function<void()> fn,
                           std::function<bool()> framesFree);
  void cancel(uint64_t id);

  // Fires every timer due up to nowMs() + ms, then sets the time to it.
  void advance(double ms) { advanceTo(nowMs_ + ms); }
  // The same up to an absolute time, so that steps of a frame add up without drift.
  void advanceTo(double targetMs);

  // Per-frame callbacks, run by the runtime once per frame after the tweens.
  uint64_t addFrameListener(std::function<void(double dtMs)> fn);
  void removeFrameListener(uint64_t id);
  void runFrameListeners(double dtMs);

  size_t pendingTimers() const { return entries_.size(); }
  bool hasFrameListeners() const { return !frameListeners_.empty(); }
  // The due time of the earliest pending timer or call that needs its frame to run (see after()),
  // or +infinity.
  double nextFrameDueMs() const;
  // The same without the calls free of frames now (see afterFramesFree): the earliest moment
  // whose frame, and the one before it, must run.
  double nextFrameBoundMs() const;

 private:
  friend class Timer;
  struct Entry {
    double dueMs;
    uint64_t seq;
    std::shared_ptr<Timer> timer;      // a Timer, or
    std::function<void()> fn;          // a one-shot call
    std::function<bool()> needsFrame;  // empty: it does
    std::function<bool()> framesFree;  // empty: it is not
    std::shared_ptr<void> keepAlive;
  };
  void schedule(Timer* t);
  void unschedule(Timer* t);
  bool popDue(double limitMs, Entry& out);

  double nowMs_ = 0;
  uint64_t nextSeq_ = 1;
  std::vector<Entry> entries_;  // kept small; searched linearly
  // No entry is due before this (entries removed since may leave it lower than the earliest).
  double dueAtLeast_ = std::numeric_limits<double>::infinity();
  struct FrameListener {
    uint64_t id;
    std::function<void(double)> fn;
    bool removed = false;
  };
  // Called in place, never copied: a listener removed during a run is only marked, and one added
  // during a run waits in addedDuringRun_, so the function running is never moved or destroyed.
  std::vector<FrameListener> frameListeners_;
  std::vector<FrameListener> addedDuringRun_;
  bool runningListeners_ = false;
};

}  // namespace platform
