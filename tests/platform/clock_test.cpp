/*
 * Steps a simulated clock by hand and checks that its timers and frame listeners run at the right
 * moments and in the right order, also when a callback starts, stops or removes one. Time moves
 * only through advance, and during a callback nowMs gives the due time of the timer, not the end
 * of the step. The clock also holds running timers and, through them, their owners.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"

using platform::Clock;

TEST(Clock, TimersFireInOrderAtTheirOwnTimes) {
  Clock clock;
  std::vector<std::string> fired;
  auto a = clock.createTimer(500, 1);
  auto b = clock.createTimer(1000, 1);
  auto c = clock.createTimer(500, 1);  // same due time as a, started after it
  a->onTimer = [&] { fired.push_back("a@" + std::to_string(static_cast<int>(clock.nowMs()))); };
  b->onTimer = [&] { fired.push_back("b@" + std::to_string(static_cast<int>(clock.nowMs()))); };
  c->onTimer = [&] { fired.push_back("c@" + std::to_string(static_cast<int>(clock.nowMs()))); };
  b->start();
  a->start();
  c->start();
  clock.advance(1500);  // one big step fires each at its own time
  EXPECT_EQ(fired, (std::vector<std::string>{"a@500", "c@500", "b@1000"}));
  EXPECT_FALSE(a->running());
}

TEST(Clock, TimerStartedInsideACallbackCountsFromThatMoment) {
  Clock clock;
  std::vector<double> times;
  // The second timer is due at 300 + 200 = 500. Counted from the end of the advance it would be
  // 750, and from its beginning 300.
  auto second = clock.createTimer(200, 1);
  second->onTimer = [&] { times.push_back(clock.nowMs()); };
  auto first = clock.createTimer(300, 1);
  first->onTimer = [&] {
    times.push_back(clock.nowMs());
    second->start();
  };
  first->start();
  clock.advance(100);
  clock.advance(450);  // 550: second is due at 500 and fires inside this advance
  EXPECT_EQ(times, (std::vector<double>{300, 500}));
}

TEST(Clock, RepeatingTimerCountsCompletesAndResets) {
  Clock clock;
  int ticks = 0, completions = 0;
  auto t = clock.createTimer(100, 10);
  t->onTimer = [&] { ++ticks; };
  t->onComplete = [&] { ++completions; };
  t->start();
  clock.advance(1050);
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(t->currentCount(), 10);
  t->reset();
  EXPECT_EQ(t->currentCount(), 0);
  t->start();
  // Ticks at 100 and 200 make 2, which also shows that a completed timer can run again after
  // reset. Stopping keeps the count, where reset clears it.
  clock.advance(250);
  EXPECT_EQ(t->currentCount(), 2);
  t->stop();
  clock.advance(1000);
  EXPECT_EQ(t->currentCount(), 2);
}

TEST(Clock, StoppingAnotherTimerInsideACallbackKeepsItFromFiring) {
  Clock clock;
  bool laterFired = false;
  auto later = clock.createTimer(100, 1);
  later->onTimer = [&] { laterFired = true; };
  auto first = clock.createTimer(50, 1);
  // Both timers fall due within the same advance, so the clock must not settle beforehand which
  // ones will fire.
  first->onTimer = [&] { later->stop(); };
  later->start();
  first->start();
  clock.advance(200);
  EXPECT_FALSE(laterFired);
}

TEST(Clock, RunningTimerKeepsItsOwnerAliveUntilItFires) {
  Clock clock;
  auto owner = std::make_shared<int>(7);
  std::weak_ptr<int> watch = owner;
  {
    // The handle ends with this block, so from there on the running timer is held by the clock
    // alone, and the owner by the timer.
    auto t = clock.createTimer(100, 1, owner);
    t->onTimer = [] {};
    t->start();
  }
  owner.reset();
  EXPECT_FALSE(watch.expired());
  clock.advance(100);
  EXPECT_TRUE(watch.expired());
}

TEST(Clock, FrameListenerMayRemoveItself) {
  Clock clock;
  int calls = 0;
  // Declared before the listener and captured by reference, because the id is known only once
  // addFrameListener returns; the listener reads it later, when it runs.
  uint64_t id = 0;
  id = clock.addFrameListener([&](double) {
    ++calls;
    clock.removeFrameListener(id);
  });
  clock.runFrameListeners(16);
  clock.runFrameListeners(16);
  EXPECT_EQ(calls, 1);
}
