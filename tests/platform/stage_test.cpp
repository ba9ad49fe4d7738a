#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/stage.h"

using platform::Rect;
using platform::Stage;

namespace {
struct FitCase {
  const char* name;
  int w, h;
  Stage::Insets insets;
};

// Where the design area lands on the device, in device pixels.
Rect designOnDevice(const Stage& s) {
  return s.designToDevice().applyRect({0, 0, s.designWidth(), s.designHeight()});
}
}  // namespace

// Shown whole: the design area lies inside the safe area, fills it across or down, sits at its top
// and is centred across it; what is seen beyond it (the backdrops' part) is the whole device.
TEST(Stage, ShowAllFitsTheDesignAreaInsideTheSafeAreaOfAnyShape) {
  const FitCase cases[] = {
      {"phone 16:9", 1080, 1920, {}},
      {"phone 20:9", 1080, 2400, {}},
      {"phone with a notch and a home indicator", 1170, 2532, {0, 141, 0, 102}},
      {"phone held sideways with the notch at the left", 2532, 1170, {141, 0, 141, 63}},
      {"desktop 1280 x 720", 1280, 720, {}},
      {"desktop 2560 x 1080", 2560, 1080, {}},
      {"desktop 500 x 1000", 500, 1000, {}},
      {"insets larger than the device", 100, 100, {80, 80, 80, 80}},
  };
  for (const auto& c : cases) {
    Stage s;
    s.setDevice(c.w, c.h);
    s.setSafeInsets(c.insets);
    s.scaleMode = platform::ScaleMode::ShowAll;
    const Rect safe = s.safeArea();
    const Rect d = designOnDevice(s);
    const double e = 1e-6;
    EXPECT_GE(safe.w, 0) << c.name;
    EXPECT_GE(safe.h, 0) << c.name;
    EXPECT_GE(d.x, safe.x - e) << c.name;
    EXPECT_GE(d.y, safe.y - e) << c.name;
    EXPECT_LE(d.x + d.w, safe.x + safe.w + e) << c.name;
    EXPECT_LE(d.y + d.h, safe.y + safe.h + e) << c.name;
    EXPECT_TRUE(std::abs(d.w - safe.w) < e || std::abs(d.h - safe.h) < e)
        << c.name << ": shown as large as it fits";
    EXPECT_NEAR(d.y, safe.y, e) << c.name << ": at the safe area's top";
    EXPECT_NEAR(d.x - safe.x, safe.x + safe.w - (d.x + d.w), e) << c.name << ": centred across";
    if (d.w > 0 && d.h > 0) {
      const Rect seen = s.designToDevice().applyRect(s.visibleArea());
      EXPECT_NEAR(seen.x, 0, 1e-6) << c.name;
      EXPECT_NEAR(seen.y, 0, 1e-6) << c.name;
      EXPECT_NEAR(seen.w, c.w, 1e-6) << c.name;
      EXPECT_NEAR(seen.h, c.h, 1e-6) << c.name;
    }
    // Measured without scaling, the stage is the safe area: the layouts choose their shape by it.
    s.scaleMode = platform::ScaleMode::NoScale;
    EXPECT_DOUBLE_EQ(s.stageWidth(), safe.w) << c.name;
    EXPECT_DOUBLE_EQ(s.stageHeight(), safe.h) << c.name;
  }
}
