#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/display_object.h"
#include "platform/tween.h"

using namespace platform;

namespace {
// The tweens are built from the clock, so the clock must be declared before them. Times given to
// at() are absolute: at(500) followed by at(1000) advances the clock by 500 each time.
struct Fixture {
  Clock clock;
  Tweens tweens{clock};
  DisplayObject::Ptr obj = DisplayObject::create();
  void at(double ms) {
    clock.advance(ms - clock.nowMs());
    tweens.step();
  }
};
}  // namespace

TEST(Ease, EndPointsAndMiddle) {
  struct Case {
    Ease ease;
    double mid;
  } cases[] = {
      {Ease::linear(), 0.5},
      {Ease::quadOut(), 0.75},
      {Ease::quintOut(), 1 - 1.0 / 32},
      {Ease::backOut(0.3), 1 + 0.25 * (1.3 * -0.5 + 0.3)},
  };
  // Half-way, the quadratic ease gives 1 - 0.5^2 = 0.75 and the quintic 1 - 0.5^5 = 31/32. The
  // back ease with 0.3 gives 1 + 0.25 * (-0.65 + 0.3) = 0.9125, and at 0.9 it stands at about
  // 1.0017, just past its end.
  for (auto& c : cases) {
    EXPECT_NEAR(c.ease(0), 0, 1e-12);
    EXPECT_NEAR(c.ease(1), 1, 1e-12);
    EXPECT_NEAR(c.ease(0.5), c.mid, 1e-12);
  }
  // Back ease-out passes its end before settling on it.
  EXPECT_GT(Ease::backOut(0.3)(0.9), 1.0);
}

TEST(Tween, AbsoluteAndRelativeValuesWithDefaultEase) {
  Fixture f;
  f.obj->x = 100;
  f.obj->y = 50;
  f.tweens.tween(f.obj, 1, {to("x", 300), by("y", -40)});
  f.at(500);
  EXPECT_NEAR(f.obj->x, 100 + 200 * 0.75, 1e-9);  // quadratic ease-out by default
  EXPECT_NEAR(f.obj->y, 50 - 40 * 0.75, 1e-9);
  f.at(1000);
  EXPECT_DOUBLE_EQ(f.obj->x, 300);
  EXPECT_DOUBLE_EQ(f.obj->y, 10);
  EXPECT_EQ(f.tweens.count(), 0u);
}

TEST(Tween, RepeatsReverseAndOneBigStepEqualsManySmall) {
  Fixture small, big;
  for (Fixture* f : {&small, &big}) {
    TweenOptions o;
    o.ease = Ease::linear();
    // The count is of plays after the first, so 3 makes four plays of one second: the tween ends
    // at 4000 ms, back at its start value 1.
    o.repeat = 3;  // there, back, there, back
    f->tweens.tween(f->obj, 1, {to("scaleX", 2)}, o);
  }
  for (int ms = 100; ms <= 2500; ms += 100) small.at(ms);
  // One step has to carry over two whole plays and land half-way through the third, as the 25
  // small steps do.
  big.at(2500);
  EXPECT_NEAR(small.obj->scaleX, 1.5, 1e-9);  // third play, half-way
  EXPECT_NEAR(big.obj->scaleX, 1.5, 1e-9);
  small.at(3500);
  EXPECT_NEAR(small.obj->scaleX, 1.5, 1e-9);  // fourth play goes back
  small.at(4000);
  EXPECT_DOUBLE_EQ(small.obj->scaleX, 1);
  EXPECT_EQ(small.tweens.count(), 0u);
}

// Stepping tweens hold each value until the next beat of the clock, the same beat for all of
// them whenever they began; in between they move nothing, and the next beat is when they next do.
TEST(Tween, SteppingTweensMoveTogetherOnTheClocksBeat) {
  Fixture f;
  auto other = DisplayObject::create();
  TweenOptions o;
  o.ease = Ease::linear();
  o.repeat = -1;
  o.reverse = false;
  o.stepsPerSec = 10;  // a beat every 100 ms
  f.at(30);
  f.tweens.tween(f.obj, 1, {by("rotation", 360)}, o);
  f.at(70);
  f.tweens.tween(other, 2, {by("x", 200)}, o);
  struct Step {
    double ms, rotation, x, movesFrom;
  } steps[] = {
      {99, 0, 0, 100},            // before the first beat: where they began
      {100, 360 * 0.07, 3, 200},  // both at the 100 ms beat
      {199.9, 360 * 0.07, 3, 200},
      {450, 360 * 0.37, 33, 500},
      {1130, 360 * 0.07, 103, 1200},  // the turn repeats; leftover time carries on
  };
  for (auto& s : steps) {
    f.at(s.ms);
    EXPECT_NEAR(f.obj->rotation, s.rotation, 1e-9) << s.ms;
    EXPECT_NEAR(other->x, s.x, 1e-9) << s.ms;
    EXPECT_DOUBLE_EQ(f.tweens.movesFromMs(), s.movesFrom) << s.ms;
  }
}

TEST(Tween, DelayHoldsTheStartAndTheStartValueIsReadWhenItBegins) {
  Fixture f;
  TweenOptions o;
  o.ease = Ease::linear();
  o.delaySec = 0.5;
  bool done = false;
  o.onComplete = [&] { done = true; };
  f.tweens.tween(f.obj, 1, {by("x", 100)}, o);
  f.at(250);
  EXPECT_DOUBLE_EQ(f.obj->x, 0);
  f.obj->x = 10;  // moved before the tween begins: relative to where it is then
  // The move runs from 500 to 1500 ms, counted from the end of the delay and not from this first
  // step after it: half of 100 on top of 10 is 60.
  f.at(1000);
  EXPECT_NEAR(f.obj->x, 60, 1e-9);
  f.at(1500);
  EXPECT_DOUBLE_EQ(f.obj->x, 110);
  EXPECT_TRUE(done);
}

TEST(Tween, EndingAllTweensOfAnObjectMidwayLeavesValuesAndSkipsCompletion) {
  Fixture f;
  auto other = DisplayObject::create();
  bool completed = false;
  TweenOptions o;
  o.ease = Ease::linear();
  o.onComplete = [&] { completed = true; };
  f.tweens.tween(f.obj, 1, {to("x", 100)}, o);
  f.tweens.tween(f.obj, 1, {to("alpha", 0)}, o);
  f.tweens.tween(other, 1, {to("x", 100)});
  f.at(400);
  // Both tweens of the object stop at 40 % of their way; the tween of the other object runs on to
  // its end.
  f.tweens.killTweensOf(f.obj.get());
  f.at(2000);
  EXPECT_NEAR(f.obj->x, 40, 1e-9);
  EXPECT_NEAR(f.obj->alpha, 0.6, 1e-9);
  EXPECT_FALSE(completed);
  EXPECT_DOUBLE_EQ(other->x, 100);
}

TEST(Tween, CompletionMayStartTheNextTweenOnTheSameTarget) {
  // A reel that keeps scrolling: each completion starts the same move again from where it is.
  Fixture f;
  int plays = 0;
  // The function captures itself by reference, so it must outlive the tweens that hold copies of
  // it as their completion. Plays start at 0, 2000, 4000 and 6000 ms, which makes four by 6100 ms,
  // with y a little past three whole moves.
  std::function<void()> scroll = [&] {
    ++plays;
    TweenOptions o;
    o.ease = Ease::linear();
    o.onComplete = scroll;
    f.tweens.tween(f.obj, 2, {by("y", 5000)}, o);
  };
  scroll();
  for (int ms = 0; ms <= 6100; ms += 50) f.at(ms);
  EXPECT_EQ(plays, 4);
  EXPECT_GT(f.obj->y, 15000);
}

TEST(Tween, TintOverADurationAndItsRemoval) {
  Fixture f;
  f.tweens.tint(f.obj, 0xff0000, 0.5);
  f.at(500);
  EXPECT_EQ(f.obj->tintColor, 0xff0000u);
  EXPECT_DOUBLE_EQ(f.obj->tintAmount, 1);
  f.tweens.removeTint(f.obj, 0.5);
  f.at(1000);
  EXPECT_DOUBLE_EQ(f.obj->tintAmount, 0);
}

// Each property name moves that property and no other; width and height scale the element (a
// 10 x 20 box); a name that is no property moves nothing.
TEST(Tween, EachNamedPropertyMovesItselfAlone) {
  using Field = double DisplayObject::*;
  const std::pair<const char*, Field> fields[] = {{"x", &DisplayObject::x},
                                                  {"y", &DisplayObject::y},
                                                  {"scaleX", &DisplayObject::scaleX},
                                                  {"scaleY", &DisplayObject::scaleY},
                                                  {"rotation", &DisplayObject::rotation},
                                                  {"alpha", &DisplayObject::alpha},
                                                  {"tintAmount", &DisplayObject::tintAmount}};
  // The box is 10 wide, so a width of 0.5 means scaleX 0.05; it is 20 high, so a height of 0.5
  // means scaleY 0.025. The empty name in the last row matches no field, so there every field must
  // keep its default.
  struct Case {
    const char* prop;
    const char* changed;  // the field that moves
    double value;         // to this
  } cases[] = {{"x", "x", 0.5},
               {"y", "y", 0.5},
               {"scaleX", "scaleX", 0.5},
               {"scaleY", "scaleY", 0.5},
               {"rotation", "rotation", 0.5},
               {"alpha", "alpha", 0.5},
               {"tintAmount", "tintAmount", 0.5},
               {"width", "scaleX", 0.05},
               {"height", "scaleY", 0.025},
               {"colour", "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prop);
    Fixture f;
    // The tweened object takes its size from this child; without it there would be no width or
    // height to scale from.
    auto box = DisplayObject::create(Kind::Rect);
    box->w = 10;
    box->h = 20;
    f.obj->addChild(box);
    const auto fresh = DisplayObject::create();
    f.tweens.tween(f.obj, 1, {to(c.prop, 0.5)}, {Ease::linear()});
    f.at(1000);
    for (const auto& [name, field] : fields)
      EXPECT_DOUBLE_EQ(f.obj.get()->*field,
                       name == std::string(c.changed) ? c.value : fresh.get()->*field)
          << name;
  }
}
