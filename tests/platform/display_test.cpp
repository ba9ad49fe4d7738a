#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/artwork.h"
#include "platform/display_object.h"
#include "platform/format.h"
#include "platform/random.h"

using namespace platform;

namespace {
const char* kLibrary = R"({
  "frameRate": 30,
  "pictures": {"dot": {"w": 100, "h": 100, "svg": "<svg/>"}},
  "classes": {
    "panel": {"kind": "container", "children": [
      {"name": "icon", "kind": "button", "x": 0, "y": 0, "children": [{"kind": "rect", "w": 100, "h": 100}]},
      {"name": "wheel", "kind": "container", "x": 20, "y": 20, "children": [
        {"name": "wheelInside", "kind": "picture", "picture": "dot", "w": 60, "h": 60}]},
      {"name": "state", "kind": "clip", "labels": {"empty": 3}, "children": [
        {"name": "one", "kind": "text", "text": "1", "frames": [1, 1]},
        {"name": "two", "kind": "text", "text": "2", "frames": [2, 3]}]}
    ]}
  }
})";

ArtworkLibrary library() {
  ArtworkLibrary lib;
  lib.load(kLibrary);
  return lib;
}
}  // namespace

TEST(Display, ClipFramesByNumberAndLabelDecideWhichChildrenExist) {
  auto panel = library().create("panel");
  auto* clip = panel->find("state");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->totalFrames(), 3);
  EXPECT_NE(clip->getChildByName("one"), nullptr);
  EXPECT_EQ(clip->getChildByName("two"), nullptr);
  EXPECT_TRUE(clip->gotoAndStop("empty"));
  EXPECT_EQ(clip->currentFrame(), 3);
  EXPECT_EQ(clip->currentLabel(), "empty");
  EXPECT_NE(clip->getChildByName("two"), nullptr);
  EXPECT_FALSE(clip->gotoAndStop("nosuchlabel"));
  EXPECT_EQ(clip->currentFrame(), 3);
  clip->gotoAndPlay(1);
  clip->stepFrames(1000.0 / 30 * 4 + 1, 30);  // four frames on a three-frame clip loops to 2
  EXPECT_EQ(clip->currentFrame(), 2);
}

TEST(Display, DottedLookUpAndPaths) {
  auto panel = library().create("panel");
  auto* inside = panel->find("wheel.wheelInside");
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->pathFrom(panel.get()), "wheel.wheelInside");
  EXPECT_EQ(panel->find("wheel.nothing"), nullptr);
}

TEST(Display, HitTestingPassesThroughElementsThatTakeNoTaps) {
  auto root = DisplayObject::create();
  auto panel = library().create("panel");
  root->addChild(panel);
  auto* wheel = panel->find("wheel");
  // The wheel lies over the icon and takes the tap ...
  EXPECT_EQ(hitTest(root.get(), {50, 50}), panel->find("wheel.wheelInside"));
  // ... until its children take no taps: the tap reaches the button beneath.
  wheel->mouseChildren = false;
  EXPECT_EQ(hitTest(root.get(), {50, 50}), panel->find("icon"));
  // A button is hit as a whole, and a hidden one not at all.
  EXPECT_EQ(hitTest(root.get(), {95, 95}), panel->find("icon"));
  panel->find("icon")->visible = false;
  EXPECT_EQ(hitTest(root.get(), {95, 95}), nullptr);
}

TEST(Display, ATouchAreaTakesTapsBeyondTheArtAndOnlyInsideIt) {
  auto root = DisplayObject::create();
  auto panel = library().create("panel");
  root->addChild(panel);
  auto* icon = panel->find("icon");    // a button drawn 100 x 100 at the origin
  auto* state = panel->find("state");  // a clip whose frame shows a text
  icon->touchArea = Rect{-10, -10, 60, 130};
  struct Case {
    Point p;
    DisplayObject* hit;
  } cases[] = {{{-5, -5}, icon},     // beyond the art, inside the area
               {{49, 119}, icon},    // the area's far corner
               {{95, 50}, nullptr},  // drawn, but outside the area
               {{-11, 50}, nullptr}};
  for (const auto& c : cases) EXPECT_EQ(hitTest(root.get(), c.p), c.hit) << c.p.x << "," << c.p.y;
  // An element that is not a button: its parts inside the area take the tap, the area the rest.
  state->x = 300;
  state->touchArea = Rect{-50, -50, 100, 100};
  auto* shown = state->children().front();
  shown->mouseEnabled = false;
  EXPECT_EQ(hitTest(root.get(), {260, -40}), state);
  EXPECT_EQ(hitTest(root.get(), {351, 0}), nullptr);
}

TEST(Display, AnElementScaledToNothingTakesNoTaps) {
  auto root = DisplayObject::create();
  auto panel = library().create("panel");
  root->addChild(panel);
  auto* icon = panel->find("icon");
  icon->scaleX = 0;  // an empty level bar, say
  EXPECT_EQ(hitTest(root.get(), {95, 95}), nullptr);
  EXPECT_EQ(hitTest(root.get(), {500, 500}), nullptr);
}

TEST(Display, TapHandlerMayRemoveItsOwnElement) {
  auto root = DisplayObject::create();
  auto panel = library().create("panel");
  root->addChild(panel);
  auto* icon = panel->find("icon");
  int taps = 0;
  icon->onTap = [&](TapEvent& e) {
    ++taps;
    EXPECT_EQ(e.targetName, "icon");
    panel->removeChild(e.currentTarget);
  };
  EXPECT_TRUE(dispatchTap(hitTest(root.get(), {95, 95})));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(panel->find("icon"), nullptr);
}

TEST(Display, WidthIsSetByScaling) {
  auto bar = DisplayObject::create(Kind::Rect);
  bar->w = 325;
  bar->h = 20;
  bar->setWidth(0);
  EXPECT_DOUBLE_EQ(bar->scaleX, 0);
  bar->setWidth(162.5);
  EXPECT_DOUBLE_EQ(bar->scaleX, 0.5);
  EXPECT_DOUBLE_EQ(bar->width(), 162.5);
}

TEST(Format, EnUsDigitGrouping) {
  struct Case {
    double v;
    const char* grouped;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {50000, "50,000"},
               {-1234567, "-1,234,567"},
               {1e12, "1,000,000,000,000"},
               {1234.5, "1,234.5"},
               {-0.0, "0"},
               {-999, "-999"},
               {-1000, "-1,000"},
               {1099511627776.0, "1,099,511,627,776"},
               {8999999999999999.0, "8,999,999,999,999,999"},
               {9007199254740992.0, "9,007,199,254,740,992"}};
  for (auto& c : cases) EXPECT_EQ(formatGrouped(c.v), c.grouped) << c.v;
  EXPECT_EQ(formatPlain(10000), "10000");
  EXPECT_EQ(formatPlain(-1), "-1");
}

// The plain text of a fraction is the shortest that reads back as the same double: one digit
// fewer does not. Random stops, decimals, and powers of two (whose lower neighbour is nearer).
TEST(Format, PlainFractionsAreTheShortestThatReadBack) {
  std::vector<double> values = {0.1,          0.5,       1.0 / 3, 2.5e-7,
                                123456.789,   -0.3,      0x1p-3,  0x1p-40,
                                0x1p60 * 1.5, 0x1p-1022, 5e-324,  1.7976931348623157e308 / 3,
                                -1.5,         2.5,       -0.375,  0x1p39 - 0.125};
  platform::Random random;
  random.seed(11);
  for (int i = 0; i < 2000; ++i) values.push_back(random.next() * (i % 2 ? 1 : 1e6));
  for (double v : values) {
    const std::string text = formatPlain(v);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    if (v == std::floor(v)) continue;
    std::string mantissa;
    for (char ch : text.substr(0, text.find_first_of("eE")))
      if (ch >= '0' && ch <= '9' && (ch != '0' || !mantissa.empty())) mantissa += ch;
    const int digits = static_cast<int>(mantissa.size());
    if (digits < 2) continue;
    char shorter[400];
    std::snprintf(shorter, sizeof shorter, "%.*g", digits - 1, v);
    EXPECT_NE(std::strtod(shorter, nullptr), v) << text << " vs " << shorter;
  }
}
