// What a frame of the runtime touches: the playing clips on the stage, the tweens and the frame
// listeners; and idle stretches, which are counted off without running frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"

using namespace platform;

namespace {

std::unique_ptr<Runtime> makeRuntime() {
  auto rt =
      std::make_unique<Runtime>(std::make_unique<HeadlessBackend>(HeadlessBackend::Options{}));
  setRuntime(rt.get());
  rt->library.load(R"({"frameRate": 30, "classes": {"box": {}}})");
  return rt;
}

DisplayObject::Ptr clip(int frames) {
  auto c = DisplayObject::create(Kind::Clip);
  c->setFrames(frames, {});
  return c;
}

// A scripted run: a timer at 1000 ms starts a tween and a frame listener, which stops itself
// after ten frames; a second timer at 5000.5 ms, inside a frame, ends the run's activity. Every
// event is written down with the clock's time.
std::vector<std::string> scriptedRun(Runtime& rt, const std::function<void(double)>& run) {
  std::vector<std::string> events;
  auto box = DisplayObject::create(Kind::Rect);
  rt.stage.root->addChild(box);
  auto note = [&](const std::string& what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s @%.17g x=%.17g", what.c_str(), rt.nowMs(), box->x);
    events.push_back(buf);
  };
  int frames = 0;
  uint64_t listener = 0;
  rt.clock.after(1000, [&] {
    note("first timer");
    rt.tweens.tween(box, 0.1, {to("x", 100)}, {Ease::linear()});
    listener = rt.clock.addFrameListener([&](double dt) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "frame dt=%.17g", dt);
      note(buf);
      if (++frames == 10) rt.clock.removeFrameListener(listener);
    });
  });
  rt.clock.after(5000.5, [&] { note("second timer"); });
  run(12345.6);
  note("end");
  return events;
}

}  // namespace

// advance() over idle stretches gives exactly the frames one gets by running every frame: the
// same times on the same grid, the same frame lengths, the timers in the frames that hold them.
TEST(RuntimeFrame, IdleStretchesEndExactlyWhereFrameByFrameSteppingEnds) {
  auto a = makeRuntime();
  const auto jumped = scriptedRun(*a, [&](double ms) { a->advance(ms); });
  auto b = makeRuntime();
  const auto stepped = scriptedRun(*b, [&](double ms) {
    // Every frame run, as the runtime always did.
    const double target = b->nowMs() + ms;
    while (b->nowMs() < target) {
      const double next = b->nowMs() + Runtime::frameMs;
      b->frameUntil(next > target - 1e-6 ? target : next);
    }
  });
  EXPECT_EQ(jumped, stepped);
  ASSERT_EQ(jumped.size(), 13u);  // two timers, ten frames, the end
  EXPECT_NE(jumped[1].find("x=16.6"), std::string::npos)
      << jumped[1];  // the tween moved in frame 1
}

// Playing clips step when they are present on the stage, outer clips first: a child clip that
// exists only on its parent's frames 2 and 3 takes the time of the frame in which the parent
// reaches frame 2 (stepped before its parent, it would lag a frame behind).
TEST(RuntimeFrame, PlayingClipsStepOnlyWhilePresentOnTheStage) {
  auto rt = makeRuntime();
  rt->library.load(R"({"frameRate": 31, "classes": {"box": {}}})");  // 32.26 ms: no ties with 16.67
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) rt->frame(Runtime::frameMs);
  };
  auto parent = clip(3);
  auto child = clip(4);
  child->firstFrame = 2;
  child->lastFrame = 3;
  parent->addChild(child);
  rt->stage.root->addChild(parent);
  auto offStage = clip(4);
  parent->play();
  child->play();
  offStage->play();
  struct Step {
    int runtimeFrames, parentFrame, childFrame;
  };
  for (const Step& s :
       {Step{2, 2, 1}, Step{1, 2, 2}, Step{1, 3, 2}, Step{1, 3, 3}, Step{1, 1, 3}}) {
    frames(s.runtimeFrames);
    EXPECT_EQ(parent->currentFrame(), s.parentFrame) << "at " << rt->nowMs();
    EXPECT_EQ(child->currentFrame(), s.childFrame) << "at " << rt->nowMs();
  }
  EXPECT_EQ(offStage->currentFrame(), 1);

  child->stop();
  parent->gotoAndStop(2);
  frames(10);
  EXPECT_EQ(child->currentFrame(), 3);
  EXPECT_EQ(parent->currentFrame(), 2);

  // A playing clip that goes away leaves nothing behind for the next frame.
  child->play();
  parent->removeChild(child.get());
  child.reset();
  frames(1);
  EXPECT_EQ(platform::playingClips().size(), 1u);  // offStage alone
}

// A frame listener may remove itself or another, and one added during a run starts next frame.
TEST(RuntimeFrame, FrameListenersAddedOrRemovedDuringARun) {
  auto rt = makeRuntime();
  std::vector<std::string> calls;
  uint64_t second = 0, late = 0;
  const uint64_t first = rt->clock.addFrameListener([&](double) {
    calls.push_back("first");
    rt->clock.removeFrameListener(second);
    if (!late) late = rt->clock.addFrameListener([&](double) { calls.push_back("late"); });
  });
  second = rt->clock.addFrameListener([&](double) { calls.push_back("second"); });
  rt->frame(Runtime::frameMs);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  rt->clock.removeFrameListener(first);
  rt->frame(Runtime::frameMs);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

// Stretches in which tweens only move things along are counted off too: whatever runs in the
// frames that do run (timers, completions, tweens starting on values others are moving) and what
// is left at the end of each advance are bit for bit what running every frame gives. A width tween
// (which depends on the content's bounds) and a frame listener make every frame run while they
// last.
TEST(RuntimeFrame, TweenStretchesEndExactlyWhereFrameByFrameSteppingEnds) {
  auto script = [](Runtime& rt, const std::function<void(double)>& run) {
    std::vector<std::string> events;
    auto rect = [](double size) {
      auto r = DisplayObject::create(Kind::Rect);
      r->w = r->h = size;
      return r;
    };
    auto box = rect(10), badge = rect(4), holder = DisplayObject::create();
    rt.stage.root->addChild(box);
    rt.stage.root->addChild(badge);
    rt.stage.root->addChild(holder);
    holder->addChild(rect(2));
    auto part = holder->addChild(rect(2));
    auto note = [&](const std::string& what) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "%s @%.17g x=%.17g y=%.17g r=%.17g a=%.17g sx=%.17g",
                    what.c_str(), rt.nowMs(), box->x, box->y, badge->rotation, badge->alpha,
                    holder->scaleX);
      events.push_back(buf);
    };
    TweenOptions forever;
    forever.ease = Ease::linear();
    forever.repeat = -1;
    forever.reverse = false;
    rt.tweens.tween(badge, 0.7, {by("rotation", 360)}, forever);
    TweenOptions bounce;
    bounce.repeat = 3;
    bounce.delaySec = 0.333;
    bounce.onComplete = [&] {
      note("bounce done");
      rt.tweens.tween(box, 0.25, {by("x", 7)}, {Ease::backOut(1.7)});
    };
    rt.tweens.tween(box, 0.41, {to("y", 300)}, bounce);
    rt.tweens.tween(box, 1.3, {to("x", 50)}, {Ease::quintOut()});
    // Starts on the x the tween above is moving.
    TweenOptions late;
    late.delaySec = 0.5;
    rt.tweens.tween(box, 0.2, {by("x", 5)}, late);
    rt.clock.after(650, [&] { note("late"); });
    rt.clock.after(777.7, [&] { note("timer"); });
    rt.clock.after(2100, [&] {
      note("fade");
      TweenOptions o;
      o.delaySec = 0.05;
      rt.tweens.tween(badge, 0.5, {to("alpha", 0.2)}, o);
    });
    rt.clock.after(3000, [&] {
      note("grow");
      // The holder's width is measured on a part that moves after it in the same frames.
      rt.tweens.tween(holder, 0.4, {to("width", 30)});
      rt.tweens.tween(part, 0.4, {to("x", 40)});
    });
    rt.clock.after(3200.3, [&] { note("growing"); });
    rt.clock.after(4200.25, [&] {
      note("stop");
      rt.tweens.killTweensOf(badge.get());
    });
    for (double ms : {100.0, 1.0, 2500.0, 16.0, 3000.0, 700.3}) {
      run(ms);
      note("advanced");
    }
    return events;
  };
  auto a = makeRuntime();
  const auto jumped = script(*a, [&](double ms) { a->advance(ms); });
  auto b = makeRuntime();
  const auto stepped = script(*b, [&](double ms) {
    const double target = b->nowMs() + ms;
    while (b->nowMs() < target) {
      const double next = b->nowMs() + Runtime::frameMs;
      b->frameUntil(next > target - 1e-6 ? target : next);
    }
  });
  EXPECT_EQ(jumped, stepped);
  EXPECT_EQ(jumped.size(), 13u);
}

TEST(RuntimeFrame, StillUntilTheNextTimerOrTweenStartUnlessSomethingMoves) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    bool reducedMotion;
    std::function<void(Runtime&, const DisplayObject::Ptr&)> setUp;
    std::optional<double>
        until;  // after the set-up at 0 ms; nothing: a frame would change the stage
  };
  const Case cases[] = {
      {"nothing", false, [](Runtime&, const DisplayObject::Ptr&) {}, inf},
      {"a timer", false, [](Runtime& rt, const DisplayObject::Ptr&) { rt.clock.after(700, [] {}); },
       700},
      // It reads nothing frames move, but what it changes is shown: the page wakes for it.
      {"a call free of frames", false,
       [](Runtime& rt, const DisplayObject::Ptr&) {
         rt.clock.afterFramesFree(
             300, [] {}, [] { return true; });
       },
       300},
      {"a tween moving", false,
       [](Runtime& rt, const DisplayObject::Ptr& box) { rt.tweens.tween(box, 1, {to("x", 100)}); },
       std::nullopt},
      {"a delayed tween", false,
       [](Runtime& rt, const DisplayObject::Ptr& box) {
         TweenOptions o;
         o.delaySec = 0.4;
         rt.tweens.tween(box, 1, {to("x", 100)}, o);
         rt.clock.after(900, [] {});
       },
       400},
      // At the artwork's 30 frames a second, whatever the page's rate.
      {"a clip playing: until its next frame", false,
       [](Runtime& rt, const DisplayObject::Ptr&) {
         auto c = clip(4);
         rt.stage.root->addChild(c);
         c->play();
       },
       1000.0 / 30},
      {"a hidden clip playing", false,
       [](Runtime& rt, const DisplayObject::Ptr&) {
         auto c = clip(4);
         rt.stage.root->addChild(c);
         c->play();
         c->visible = false;
         rt.clock.after(700, [] {});
       },
       700},
      {"a decoration stepping: until its next step", false,
       [](Runtime& rt, const DisplayObject::Ptr& box) {
         TweenOptions o;
         o.repeat = -1;
         o.stepsPerSec = 12;
         rt.tweens.tween(box, 1, {by("rotation", 360)}, o);
       },
       1000.0 / 12},
      {"a clip playing, reduced motion", true,
       [](Runtime& rt, const DisplayObject::Ptr&) {
         auto c = clip(4);
         rt.stage.root->addChild(c);
         c->play();
       },
       inf},
      {"a frame listener", false,
       [](Runtime& rt, const DisplayObject::Ptr&) { rt.clock.addFrameListener([](double) {}); },
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto rt = makeRuntime();
    rt->reducedMotion = c.reducedMotion;
    auto box = DisplayObject::create(Kind::Rect);
    rt->stage.root->addChild(box);
    c.setUp(*rt, box);
    EXPECT_EQ(rt->stillUntilMs(), c.until) << c.what;
  }
}
