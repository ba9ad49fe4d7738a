/*
 * Drives the gesture recogniser with simulated presses and checks both the outcome it returns and
 * which handlers ran. The fixture puts a button on a page on the runtime's stage, and their
 * handlers write to shared counters that the tests read back. Time passes when the runtime is
 * advanced, so a hold of 600 ms needs no real waiting.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"

using namespace platform;

namespace {
using O = Gestures::Outcome;

// A page holding a button; the page takes swipes, the button taps and long presses.
struct GestureFixture : ::testing::Test {
  std::filesystem::path dir;
  std::unique_ptr<Runtime> rt;
  DisplayObject::Ptr page, button;
  int taps = 0, longPresses = 0, swipes = 0, lastDirection = 0;

  void SetUp() override {
    // mkdtemp writes the finished name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/slots-gesture-XXXXXX";
    dir = mkdtemp(tmpl);
    HeadlessBackend::Options o;
    o.storeDir = dir.string();
    rt = std::make_unique<Runtime>(std::make_unique<HeadlessBackend>(o));
    setRuntime(rt.get());
    page = DisplayObject::create(Kind::Rect, "page");
    page->w = 960;
    page->h = 1700;
    button = DisplayObject::create(Kind::Rect, "button");
    // The button covers x 100 to 300 and y 100 to 200: {200, 150} is its centre, while {400, 150}
    // lies beside it on the page.
    button->x = 100;
    button->y = 100;
    button->w = 200;
    button->h = 100;
    page->addChild(button);
    rt->stage.root->addChild(page);
    button->onTap = [this](TapEvent&) { ++taps; };
    button->onLongPress = [this] { ++longPresses; };
    page->onSwipe = [this](int direction) {
      ++swipes;
      lastDirection = direction;
    };
  }
  void TearDown() override {
    // The runtime goes first, so its store directory still exists while it is being destroyed.
    rt.reset();
    std::filesystem::remove_all(dir);
  }
  // The hold time passes at the starting point and the move comes after it as a single jump, so a
  // long press that falls due does so before the pointer has moved.
  Gestures::Outcome press(Point at, double heldMs, Point to) {
    rt->gestures.down(at);
    rt->advance(heldMs);
    rt->gestures.move(to);
    return rt->gestures.up(to);
  }
};
}  // namespace

TEST_F(GestureFixture, APressBecomesATapALongPressOrASwipe) {
  struct Case {
    const char* what;
    Point from, to;
    double heldMs;
    Gestures::Outcome outcome;
    int taps, longPresses, swipes;
  };
  const Point on{200, 150};
  // The hold limit is inclusive: 599 ms is still a tap, 600 ms a long press. A drag of 200 across
  // and 10 down is a swipe, but 130 across and 300 down is not, nor is 100 straight across.
  const Case cases[] = {
      {"quick release", on, on, 100, O::tapTaken, 1, 0, 0},
      {"599 ms", on, on, 599, O::tapTaken, 1, 0, 0},
      {"held", on, on, 600, O::longPress, 0, 1, 0},
      {"held, trembling", on, {210, 155}, 700, O::longPress, 0, 1, 0},
      {"released beside the button", {400, 150}, {400, 150}, 50, O::tap, 0, 0, 0},
      {"dragged left", {600, 500}, {400, 510}, 200, O::swipe, 0, 0, 1},
      {"dragged right from the button", on, {400, 140}, 200, O::swipe, 0, 0, 1},
      {"dragged mostly down", {600, 500}, {730, 800}, 200, O::none, 0, 0, 0},
      {"dragged too short", {600, 500}, {500, 500}, 200, O::none, 0, 0, 0},
      {"released a little aside", {200, 150}, {250, 170}, 100, O::tapTaken, 1, 0, 0},
  };
  for (const auto& c : cases) {
    taps = longPresses = swipes = 0;
    EXPECT_EQ(press(c.from, c.heldMs, c.to), c.outcome) << c.what;
    EXPECT_EQ(taps, c.taps) << c.what;
    EXPECT_EQ(longPresses, c.longPresses) << c.what;
    EXPECT_EQ(swipes, c.swipes) << c.what;
  }
  // The direction is the sign of the horizontal travel: 600 to 400 gives -1, 400 to 600 gives 1.
  press({600, 500}, 100, {400, 500});
  EXPECT_EQ(lastDirection, -1);
  press({400, 500}, 100, {600, 500});
  EXPECT_EQ(lastDirection, 1);
}

TEST_F(GestureFixture, WhatNoHandlerTakesStaysATapAsBefore) {
  button->onLongPress = nullptr;
  page->onSwipe = nullptr;
  EXPECT_EQ(press({200, 150}, 900, {200, 150}), O::tapTaken) << "a long hold is a tap";
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(press({200, 150}, 100, {400, 150}), O::none) << "a drag is no tap";
  EXPECT_EQ(taps, 1);
}

TEST_F(GestureFixture, AStaleLongPressTimerNeverFires) {
  // A release and a new press within 600 ms of the first: only the second's own timer counts.
  rt->gestures.down({200, 150});
  rt->advance(300);
  rt->gestures.up({200, 150});
  rt->gestures.down({200, 150});
  rt->advance(350);  // 650 ms after the first press, 350 after the second
  EXPECT_EQ(longPresses, 0);
  // 350 + 250 makes exactly 600 ms since the second press.
  rt->advance(250);
  EXPECT_EQ(longPresses, 1);
  rt->gestures.up({200, 150});
  // A handler that removes the element pressed (a page closing itself) is safe.
  DisplayObject* pressed = button.get();
  // The handler captures a raw pointer, because a Ptr held by the element's own handler would keep
  // it alive. With the fixture's Ptr dropped below, the page may hold the last one, so the element
  // can be destroyed while its handler runs.
  button->onLongPress = [pressed] { pressed->removeFromParent(); };
  button.reset();
  EXPECT_EQ(press({200, 150}, 700, {200, 150}), O::longPress);
  // Cancelled: nothing at all.
  rt->gestures.down({600, 500});
  // Without the cancel, this travel of 200 to the left would count as a swipe.
  rt->gestures.cancel();
  EXPECT_EQ(rt->gestures.up({400, 500}), O::none);
  EXPECT_EQ(swipes, 0);
}
