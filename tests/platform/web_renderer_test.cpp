// The web build's renderer, natively: the operations it lists for the page, read back as the page
// would replay them. The page's side is stood in for by the functions below.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

// NOLINTNEXTLINE(bugprone-suspicious-include): on purpose, the web renderer compiled natively
#include "platform/web/canvas_renderer.cpp"  // the renderer itself; the page below stands in for JS

namespace platform::web::js {
namespace {
// What the page has received so far. These outlive a single test, so the tests compare the
// counters with a value taken earlier and not with zero.
std::vector<float> frame;
std::map<int, std::string> strings, styles;
int defines = 0;
}  // namespace
void defineString(int id, const char* data, int length) {
  strings[id] = std::string(data, static_cast<size_t>(length));
  ++defines;
}
void defineStyle(int id, const char* key) { styles[id] = key; }
void resetStrings() {
  strings.clear();
  styles.clear();
}
// Copied, so that the list can be read after the draw has returned, whatever the renderer does
// with its own buffer.
void drawFrame(const float* commands, int count) { frame.assign(commands, commands + count); }
int pictureLists = 0;
void preparePictures(const float*, int) { ++pictureLists; }
}  // namespace platform::web::js

using namespace platform;
using platform::web::CanvasRenderer;
namespace js = platform::web::js;

namespace {

// One drawn leaf as the page would see it: its kind, transform, alpha, operands and whether it is
// inside a clip (and which rectangle, in canvas pixels).
struct Drawn {
  int op;
  Matrix m;
  double alpha;
  // The numbers after the operation code, without the code itself. The clip rectangle below means
  // something only when clipped is true.
  std::vector<float> args;
  bool clipped = false;
  Rect clip;
};

struct Replay {
  std::vector<Drawn> leaves;
  std::vector<Rect> whiteFills;  // canvas pixels
  // Clips still open when the list ends; 0 when each begin has its end.
  int clipDepth = 0;
};

// Walks the flat list of floats: an operation code, then as many operands as that operation has,
// namely 7 for a transform, 8 for a picture or rectangle, 5 for a text, 4 for a clip's begin and
// none for its end. Nothing in the list marks where an operation starts, so a wrong count here
// would make operands read as codes.
Replay replay() {
  Replay r;
  const auto& f = js::frame;
  Matrix m;
  double alpha = 1;
  std::vector<std::pair<Matrix, double>> saved;
  std::vector<Rect> clips;
  size_t i = 0;
  auto args = [&](size_t n) {
    return std::vector<float>(f.begin() + static_cast<long>(i + 1),
                              f.begin() + static_cast<long>(i + 1 + n));
  };
  while (i < f.size()) {
    int op = static_cast<int>(f[i]);
    switch (op) {
      case CanvasRenderer::kTransform:
        // A transform replaces the current matrix and alpha; it is not multiplied onto them.
        m = {f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5], f[i + 6]};
        alpha = f[i + 7];
        i += 8;
        break;
      case CanvasRenderer::kPicture:
      case CanvasRenderer::kRect:
      case CanvasRenderer::kText: {
        size_t n = op == CanvasRenderer::kText ? 5 : 8;
        Drawn d{op, m, alpha, args(n), false, {}};
        if (!clips.empty()) {
          d.clipped = true;
          // Only the innermost clip is noted; it is not intersected with the ones around it.
          d.clip = clips.back();
        }
        r.leaves.push_back(d);
        i += n + 1;
        break;
      }
      case CanvasRenderer::kClipBegin: {
        // The rectangle is given in the units of the current transform and turned into canvas
        // pixels here. Matrix and alpha are saved with it, because the end of the clip brings back
        // the state from before it.
        Rect c = m.applyRect({f[i + 1], f[i + 2], f[i + 3], f[i + 4]});
        r.whiteFills.push_back(c);
        clips.push_back(c);
        saved.push_back({m, alpha});
        i += 5;
        break;
      }
      case CanvasRenderer::kClipEnd:
        EXPECT_FALSE(clips.empty()) << "a clip ends that never began";
        // EXPECT_FALSE does not leave the function, so this return keeps the lines below from
        // reading an empty stack. The two stacks grow and shrink together, so testing one is
        // enough.
        if (clips.empty()) return r;
        m = saved.back().first;
        alpha = saved.back().second;
        saved.pop_back();
        clips.pop_back();
        i += 1;
        break;
      // The length of an unknown operation is not known either, so the rest of the list cannot be
      // read.
      default: ADD_FAILURE() << "unknown operation " << op << " at " << i; return r;
    }
  }
  r.clipDepth = static_cast<int>(clips.size());
  return r;
}

DisplayObject::Ptr rect(double x, double y, double w, double h, const char* fill) {
  auto r = DisplayObject::create(Kind::Rect);
  r->x = x;
  r->y = y;
  r->w = w;
  r->h = h;
  r->fill = fill;
  return r;
}

// A stage twice the design size: one design unit is two canvas pixels.
Stage stage2x() {
  Stage s;
  s.setDevice(1920, 3416);
  s.scaleMode = ScaleMode::ShowAll;
  return s;
}

// The fifth operand is the colour as one number, 0xRRGGBB. A float holds whole numbers up to 2^24
// exactly, so no colour is changed on the way.
int fillOf(const Drawn& d) { return static_cast<int>(d.args[4]); }

}  // namespace

TEST(WebRenderer, ReelWindowIsClippedWhiteFilledAndWrapsTheStripEndlessly) {
  Stage stage = stage2x();
  auto screen = stage.root->addChild(DisplayObject::create(Kind::Container, "machine"));
  screen->x = 100;
  auto reel = screen->addChild(DisplayObject::create(Kind::Clip, "reel1"));
  // The colours are the numbers 1 to 3, so a fill read back tells directly which symbol of the
  // strip it is.
  const char* colours[] = {"#000001", "#000002", "#000003"};
  for (int k = 0; k < 3; ++k) reel->addChild(rect(0, 200 * k, 200, 200, colours[k]));
  // The window stays put while the reel's y scrolls the strip behind it: its top is at canvas row
  // 200 for each y below. The period of 600 is the strip's full length, three symbols of 200.
  reel->window = Rect{0, 100, 200, 403};
  reel->wrapPeriod = 600;

  CanvasRenderer renderer;
  // A reel far into a spin, and one scrolled the other way: the window is always full.
  for (double y : {123456.5, -7777.0, 0.0, 599.0}) {
    reel->y = y;
    renderer.draw(stage);
    Replay r = replay();
    EXPECT_EQ(r.clipDepth, 0);
    ASSERT_EQ(r.whiteFills.size(), 1u);
    Rect win = r.whiteFills[0];
    EXPECT_DOUBLE_EQ(win.x, 200);  // (100 + 0) design units at 2 px each
    EXPECT_DOUBLE_EQ(win.y, 200);
    EXPECT_DOUBLE_EQ(win.h, 806);
    EXPECT_LT(r.leaves.size(), 12u) << "only the copies that reach the window are drawn";
    // Every line of the window shows the strip's symbol that the wrap puts there.
    for (double py = win.y + 0.5; py < win.y + win.h; py += 7) {
      double designY = py / 2;
      // fmod keeps the sign of its first operand, hence the correction below. With y at 123456.5
      // and canvas row 200.5, the row is 100.25 in design units, the remainder is -356.25, and
      // adding 600 gives 243.75, which lies in symbol 2.
      double local = std::fmod(designY - y, 600.0);
      if (local < 0) local += 600;
      int want = static_cast<int>(local / 200) + 1;
      int found = 0;
      for (auto& d : r.leaves) {
        ASSERT_TRUE(d.clipped);
        Rect box = d.m.applyRect({-d.args[2], -d.args[3], d.args[0], d.args[1]});
        // Leaves come in drawing order and a later one paints over an earlier one, so the last
        // that covers the row counts.
        if (py >= box.y && py < box.y + box.h) found = fillOf(d);
      }
      EXPECT_EQ(found, want) << "reel y " << y << ", canvas row " << py;
    }
  }
}

TEST(WebRenderer, TransformsAlphaVisibilityAndClipFramesReachThePage) {
  Stage stage = stage2x();
  auto outer = stage.root->addChild(DisplayObject::create(Kind::Container, "outer"));
  outer->x = 10;
  outer->scaleX = outer->scaleY = 3;
  outer->alpha = 0.5;
  auto pic = outer->addChild(DisplayObject::create(Kind::Picture, "pic"));
  pic->picture = "dot";
  pic->w = pic->h = 40;
  pic->x = 5;
  pic->alpha = 0.5;
  auto hidden = outer->addChild(rect(0, 0, 10, 10, "#ffffff"));
  hidden->visible = false;
  auto clear = outer->addChild(rect(0, 0, 10, 10, "#ffffff"));
  clear->alpha = 0;
  auto clip = outer->addChild(DisplayObject::create(Kind::Clip, "clip"));
  clip->setFrames(2, {});
  auto onTwo = clip->addChild(rect(0, 0, 10, 10, "#00ff00"));
  // The clip starts on frame 1, so this rectangle is absent from the first draw and appears once
  // the clip goes to frame 2.
  onTwo->firstFrame = onTwo->lastFrame = 2;

  CanvasRenderer renderer;
  renderer.draw(stage);
  Replay r = replay();
  ASSERT_EQ(r.leaves.size(), 1u) << "hidden, transparent and absent elements are skipped";
  const Drawn& d = r.leaves[0];
  EXPECT_EQ(d.op, CanvasRenderer::kPicture);
  EXPECT_EQ(js::strings[static_cast<int>(d.args[0])], "dot");
  // Scales multiply down the tree: 2 from the stage times 3 from the outer container. The alphas
  // do too, 0.5 * 0.5 = 0.25, and the picture's x of 5 is scaled by 3 before the outer 10 is
  // added.
  EXPECT_DOUBLE_EQ(d.m.a, 6);
  EXPECT_DOUBLE_EQ(d.m.tx, 2 * (10 + 3 * 5));
  EXPECT_DOUBLE_EQ(d.alpha, 0.25);
  EXPECT_FLOAT_EQ(d.args[5], 6) << "the picture is rasterised at its pixels per unit";

  clip->gotoAndStop(2);
  renderer.draw(stage);
  EXPECT_EQ(replay().leaves.size(), 2u);
}

TEST(WebRenderer, FullColourTintMixesIntoColoursAndNestsInOrder) {
  Stage stage = stage2x();
  auto outer = stage.root->addChild(DisplayObject::create(Kind::Container, "outer"));
  auto inner = outer->addChild(DisplayObject::create(Kind::Container, "inner"));
  auto box = inner->addChild(rect(0, 0, 10, 10, "#0000ff"));
  auto label = inner->addChild(DisplayObject::create(Kind::Text, "label"));
  label->text = "WIN";
  label->textStyle.w = 100;
  label->textStyle.h = 40;
  label->textStyle.color = "#000000";

  CanvasRenderer renderer;
  outer->tintColor = 0xff0000;
  outer->tintAmount = 0.5;
  renderer.draw(stage);
  Replay r = replay();
  ASSERT_EQ(r.leaves.size(), 2u);
  // Blue mixed half-way with red has 127.5 in both channels, rounded up to 0x80. The label's black
  // becomes 0x800000 in the same way, and is looked for in its style key because a text carries
  // its colour there.
  EXPECT_EQ(fillOf(r.leaves[0]), 0x800080);
  EXPECT_NE(js::styles[static_cast<int>(r.leaves[1].args[1])].find("#800000"), std::string::npos);

  // Inner green at 0.5, then outer red at 0.5 over the result.
  inner->tintColor = 0x00ff00;
  inner->tintAmount = 0.5;
  renderer.draw(stage);
  // The order shows in the result: green then red gives about 0x804040, red then green would give
  // about 0x408040. One step of difference per channel is allowed for rounding between the two
  // mixes.
  uint32_t expected = web::mixColor(web::mixColor(0x0000ff, 0x00ff00, 0.5), 0xff0000, 0.5);
  int got = fillOf(replay().leaves[0]);
  for (int shift : {16, 8, 0})
    EXPECT_NEAR((got >> shift) & 0xff, (expected >> shift) & 0xff, 1) << "channel at bit " << shift;
}

TEST(WebRenderer, TextsAndPictureNamesCrossToThePageOnce) {
  Stage stage = stage2x();
  auto t = stage.root->addChild(DisplayObject::create(Kind::Text, "credits"));
  t->text = "50,000";
  t->textStyle.w = 200;
  t->textStyle.h = 50;
  t->textStyle.bold = true;
  t->textStyle.size = 40;
  CanvasRenderer renderer;
  renderer.draw(stage);
  // Taken after the first draw, which had to send the text, so that only repeats are counted from
  // here on.
  int before = js::defines;
  renderer.draw(stage);
  renderer.draw(stage);
  EXPECT_EQ(js::defines, before) << "an unchanged text is not sent again";
  t->text = "50,010";
  renderer.draw(stage);
  EXPECT_EQ(js::defines, before + 1);
  Replay r = replay();
  ASSERT_EQ(r.leaves.size(), 1u);
  EXPECT_EQ(js::strings[static_cast<int>(r.leaves[0].args[0])], "50,010");
  // The size stays 40 although the stage is drawn at two pixels per unit: the scale is left to the
  // transform. Colour, alignment and font were not set above, so the key shows their defaults.
  EXPECT_EQ(js::styles[static_cast<int>(r.leaves[0].args[1])], "bold 40px|#ffffff|left|sans-serif");
}

TEST(WebRenderer, ListsHiddenPicturesWithTheirScaleSoThePageCanMakeTheirBitmapsAhead) {
  Stage stage = stage2x();
  auto screen = stage.root->addChild(DisplayObject::create(Kind::Container, "machine"));
  auto popup = screen->addChild(DisplayObject::create(Kind::Container, "winPopup"));
  popup->visible = false;
  popup->scaleX = popup->scaleY = 1.5;
  auto glow = popup->addChild(DisplayObject::create(Kind::Picture, "glow"));
  glow->picture = "cabGlow";
  glow->w = 300;
  glow->h = 100;

  CanvasRenderer renderer;
  int lists = js::pictureLists;
  renderer.draw(stage);
  EXPECT_TRUE(replay().leaves.empty()) << "a hidden picture is not drawn";
  ASSERT_EQ(js::pictureLists, lists + 1) << "a new screen under the root has its pictures listed";
  const auto& p = renderer.pictures();
  // One picture takes seven numbers, so this also says that exactly one was listed: first the id
  // of its name, then its width and height in its own units.
  ASSERT_EQ(p.size(), 7u);
  EXPECT_EQ(js::strings[static_cast<int>(p[0])], "cabGlow");
  EXPECT_FLOAT_EQ(p[1], 300);
  EXPECT_FLOAT_EQ(p[2], 100);
  EXPECT_FLOAT_EQ(p[3], 3);  // 1.5 times the stage's 2 pixels a unit
  EXPECT_FLOAT_EQ(p[6], 3);

  renderer.draw(stage);
  EXPECT_EQ(js::pictureLists, lists + 1) << "not every frame";
  // The new container holds no picture; a change among the root's children is enough to have the
  // list sent again.
  stage.root->addChild(DisplayObject::create(Kind::Container, "overlay"));
  renderer.draw(stage);
  EXPECT_EQ(js::pictureLists, lists + 2) << "again when the screens change";
}
