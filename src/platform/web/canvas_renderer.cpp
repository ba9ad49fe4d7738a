/*
 * Turns the display tree into one flat list of floats a frame and hands it to the page through the
 * js bridge. draw() walks down from the root, and each node passes on a State with the matrix,
 * alpha, tint and window gathered so far, from which leaves and windows write their commands.
 * Texts and styles cross once as numbered definitions and the commands carry the numbers, so both
 * sides must be reset together. From time to time the tree's pictures are also listed for
 * preparation.
 */
#include "platform/web/canvas_renderer.h"

#include <cmath>
#include <cstdio>

#include "platform/web/js_bridge.h"

namespace platform::web {

// Gives -1 for anything but # and six hex digits, so a three-digit colour is refused too. Callers
// must test for it before using the value as a colour.
int parseColor(const std::string& css) {
  if (css.size() != 7 || css[0] != '#') return -1;
  int v = 0;
  for (size_t i = 1; i < 7; ++i) {
    char c = css[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

uint32_t mixColor(uint32_t c, uint32_t t, double a) {
  if (a <= 0) return c;
  if (a >= 1) return t;
  auto ch = [&](int shift) {
    // Each channel is mixed and rounded by itself: 0 towards 255 at 0.5 gives 127.5, which becomes
    // 128.
    double x = ((c >> shift) & 0xff) * (1 - a) + ((t >> shift) & 0xff) * a;
    return static_cast<uint32_t>(std::lround(x)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

namespace {

// A tint over a tint: the inner one is applied first, the outer one over its result. The pair
// (colour, amount) that does both at once.
void composeTint(uint32_t innerColor, double innerAmount, uint32_t outerColor, double outerAmount,
                 uint32_t& color, double& amount) {
  if (innerAmount <= 0) {
    color = outerColor;
    amount = outerAmount;
    return;
  }
  if (outerAmount <= 0) {
    color = innerColor;
    amount = innerAmount;
    return;
  }
  // What remains of the base colour is the product of both remainders, and the two weights add up
  // to 1. Two tints of 0.5 give an amount of 0.75, with weights of 1/3 for the inner and 2/3 for
  // the outer. The returns above keep a zero amount out of the division.
  amount = 1 - (1 - innerAmount) * (1 - outerAmount);
  double wi = innerAmount * (1 - outerAmount) / amount, wo = outerAmount / amount;
  auto ch = [&](int shift) {
    double x = ((innerColor >> shift) & 0xff) * wi + ((outerColor >> shift) & 0xff) * wo;
    return static_cast<uint32_t>(std::lround(x)) << shift;
  };
  color = ch(16) | ch(8) | ch(0);
}

// The larger of the two axis scales. A rotation leaves it unchanged, and a scale of 2 by 3 gives
// 3.
double rasterScale(const Matrix& m) {
  return std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
}

// The own and children's bounds of a node, ignoring its own window (the strip under a window).
Rect stripBounds(const DisplayObject* n) {
  Rect r = n->ownBounds();
  for (auto& c : n->allChildren()) {
    if (!n->exists(c.get())) continue;
    Rect cb = c->contentBounds();
    if (!cb.empty()) r = r.united(c->localMatrix().applyRect(cb));
  }
  return r;
}

// Each new text takes an entry that stays until the next reset, so a running counter would
// otherwise grow the table without end.
constexpr int kMaxStrings = 20000;
constexpr size_t kMaxStyles = 256;  // looked up one by one
constexpr int kMaxWrapCopies = 64;
constexpr int kListPicturesEvery = 30;  // frames

}  // namespace

void CanvasRenderer::resetStrings() {
  strings_.clear();
  styles_.clear();
  nextString_ = 1;
  nextStyle_ = 1;
  js::resetStrings();
}

int CanvasRenderer::stringId(const std::string& s) {
  auto it = strings_.find(s);
  if (it != strings_.end()) return it->second;
  // The definition goes out while the frame is still being gathered, so the page has it before
  // drawFrame() sends the number.
  int id = nextString_++;
  strings_.emplace(s, id);
  js::defineString(id, s.data(), static_cast<int>(s.size()));
  return id;
}

// The colour is part of the style and arrives already tinted, so a fading tint adds a style for
// each shade it passes through. Bold text of size 24 in white gets a key starting "bold
// 24px|#ffffff|".
int CanvasRenderer::styleId(const TextStyle& st, uint32_t color) {
  for (auto& s : styles_)
    if (s.bold == st.bold && s.size == st.size && s.color == color && s.align == st.align &&
        s.font == st.font)
      return s.id;
  char head[64];
  std::snprintf(head, sizeof head, "%s%gpx|#%06x|", st.bold ? "bold " : "", st.size, color);
  std::string key = head;
  key += st.align;
  key += '|';
  key += st.font;
  int id = nextStyle_++;
  styles_.push_back({st.bold, st.size, color, st.align, st.font, id});
  js::defineStyle(id, key.c_str());
  return id;
}

void CanvasRenderer::setTransform(const Matrix& m, double alpha) {
  // Every leaf and every window carries its own transform, so that the page can tell from one
  // frame to the next which of them changed and redraw only there.
  push(kTransform);
  push(static_cast<float>(m.a));
  push(static_cast<float>(m.b));
  push(static_cast<float>(m.c));
  push(static_cast<float>(m.d));
  push(static_cast<float>(m.tx));
  push(static_cast<float>(m.ty));
  push(static_cast<float>(alpha));
}

void CanvasRenderer::draw(Stage& stage) {
  // Done before any command is written: a reset halfway through a frame would leave earlier
  // commands with numbers that no longer stand for their texts. The limits may therefore be passed
  // within a frame.
  if (nextString_ > kMaxStrings || styles_.size() > kMaxStyles) resetStrings();
  cmds_.clear();
  DisplayObject* root = stage.root.get();
  if (root->visible) {
    // As in hit-testing, the root's own transform is not applied.
    State s{stage.designToDevice(), 1, 0xffffff, 0, false, {}};
    for (auto& c : root->allChildren())
      if (root->exists(c.get())) drawNode(c.get(), s);
  }
  // Also sent when the root is hidden, as an empty list.
  js::drawFrame(cmds_.data(), static_cast<int>(cmds_.size()));

  // Only the root's direct children are compared, so a change deeper in the tree waits for the
  // regular listing. The pointers kept in screens_ are compared here and not followed.
  bool changed = root->allChildren().size() != screens_.size();
  for (size_t i = 0; !changed && i < screens_.size(); ++i)
    changed = root->allChildren()[i].get() != screens_[i];
  if (changed || ++framesSinceListed_ >= kListPicturesEvery) {
    framesSinceListed_ = 0;
    screens_.clear();
    for (auto& c : root->allChildren()) screens_.push_back(c.get());
    prep_.clear();
    Matrix m = stage.designToDevice();
    for (auto& c : root->allChildren())
      if (root->exists(c.get())) listPictures(c.get(), m);
    if (!prep_.empty()) js::preparePictures(prep_.data(), static_cast<int>(prep_.size()));
  }
}

void CanvasRenderer::listPictures(DisplayObject* n, const Matrix& parent) {
  // Hidden and transparent elements too, and a clip's children on its other frames: they are the
  // ones about to be shown (a win's frame, its glow). Only the scale of a picture matters here,
  // so a reel strip's copies are not repeated.
  Matrix m = parent * n->localMatrix();
  if (n->kind == Kind::Picture && !n->picture.empty() && n->w > 0 && n->h > 0) {
    // Seven floats a picture, without tx and ty. The reader relies on this order and count.
    prep_.push_back(static_cast<float>(stringId(n->picture)));
    prep_.push_back(static_cast<float>(n->w));
    prep_.push_back(static_cast<float>(n->h));
    prep_.push_back(static_cast<float>(m.a));
    prep_.push_back(static_cast<float>(m.b));
    prep_.push_back(static_cast<float>(m.c));
    prep_.push_back(static_cast<float>(m.d));
  }
  for (auto& c : n->allChildren()) listPictures(c.get(), m);
}

void CanvasRenderer::drawNode(DisplayObject* n, const State& parent) {
  if (!n->visible || n->alpha <= 0) return;
  State s = parent;
  Matrix local = n->localMatrix();
  s.m = parent.m * local;
  s.alpha = parent.alpha * std::min(1.0, n->alpha);
  // The node's own tint is the inner one, so the tint gathered from its ancestors lies over it.
  composeTint(n->tintColor, n->tintAmount, parent.tintColor, parent.tintAmount, s.tintColor,
              s.tintAmount);
  if (!n->window) {
    drawContent(n, s);
    return;
  }
  // A reel window: the strip is seen only through the window (in the parent's space), white
  // where no strip lies, and repeats every wrapPeriod units down and up.
  const Rect& w = *n->window;
  if (w.empty()) return;
  Rect onCanvas = parent.m.applyRect(w);
  // Used to skip what lies outside; the clip itself is sent as a transform and a rectangle. A
  // window inside another narrows to their overlap.
  s.window = parent.windowed ? parent.window.intersected(onCanvas) : onCanvas;
  s.windowed = true;
  if (s.window.empty()) return;
  setTransform(parent.m, s.alpha);
  push(kClipBegin);
  push(static_cast<float>(w.x));
  push(static_cast<float>(w.y));
  push(static_cast<float>(w.w));
  push(static_cast<float>(w.h));
  double period = n->wrapPeriod;
  if (period <= 0) {
    drawContent(n, s);
  } else {
    Rect strip = stripBounds(n);
    // Brought into the node's own space, where the strip and the period are measured.
    Rect win = local.inverted().applyRect(w);
    if (!strip.empty()) {
      // The first and last copies that touch the window. A strip from 0 to 300 with period 300,
      // seen from 250 to 550, gives ceil(-50 / 300) = 0 and floor(550 / 300) = 1, so two copies
      // are drawn.
      double kFirst = std::ceil((win.y - (strip.y + strip.h)) / period);
      double kLast = std::floor((win.y + win.h - strip.y) / period);
      // A tiny period against a tall window would ask for a huge number of copies.
      if (kLast - kFirst >= kMaxWrapCopies) kLast = kFirst + kMaxWrapCopies - 1;
      for (double k = kFirst; k <= kLast; ++k) {
        State copy = s;
        // Multiplied on the right, so the shift is in the node's own units, before its scale and
        // rotation.
        copy.m = s.m * Matrix{1, 0, 0, 1, 0, k * period};
        drawContent(n, copy);
      }
    }
  }
  // Reached on each path after kClipBegin, an empty strip included, so the two stay paired.
  push(kClipEnd);
}

void CanvasRenderer::drawContent(DisplayObject* n, const State& s) {
  drawLeaf(n, s);
  for (auto& c : n->allChildren())
    if (n->exists(c.get())) drawNode(c.get(), s);
}

// Skips nothing outside a window. The margin is in the node's units and widens the bounds on each
// side before they are placed on the canvas.
bool CanvasRenderer::outOfSight(const DisplayObject* n, const State& s, double margin) {
  if (!s.windowed) return false;
  Rect r = n->ownBounds();
  r = {r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin};
  return !s.m.applyRect(r).intersects(s.window);
}

void CanvasRenderer::drawLeaf(DisplayObject* n, const State& s) {
  switch (n->kind) {
    case Kind::Picture: {
      // Tested before stringId(), so a picture out of sight takes no number.
      if (n->picture.empty() || n->w <= 0 || n->h <= 0 || outOfSight(n, s, 0)) return;
      int id = stringId(n->picture);
      setTransform(s.m, s.alpha);
      push(kPicture);
      push(static_cast<float>(id));
      push(static_cast<float>(n->w));
      push(static_cast<float>(n->h));
      push(static_cast<float>(n->ox));
      push(static_cast<float>(n->oy));
      push(static_cast<float>(rasterScale(s.m)));
      // A float holds whole numbers exactly up to 16777216, so a 24-bit colour passes unchanged.
      push(static_cast<float>(s.tintColor));
      push(static_cast<float>(s.tintAmount));
      return;
    }
    case Kind::Rect: {
      if (n->w <= 0 || n->h <= 0) return;
      int fill = parseColor(n->fill), stroke = parseColor(n->stroke);
      // A rectangle's tint is mixed in here, while a picture's is sent along. The -1 of a missing
      // colour must skip the mixing, which would turn it into a real colour.
      if (fill >= 0)
        fill = static_cast<int>(mixColor(static_cast<uint32_t>(fill), s.tintColor, s.tintAmount));
      if (stroke >= 0)
        stroke =
            static_cast<int>(mixColor(static_cast<uint32_t>(stroke), s.tintColor, s.tintAmount));
      if (fill < 0 && (stroke < 0 || n->strokeWidth <= 0)) return;
      // Half the stroke may reach beyond the rectangle's edge.
      if (outOfSight(n, s, n->strokeWidth > 0 ? n->strokeWidth / 2 : 0)) return;
      setTransform(s.m, s.alpha);
      push(kRect);
      push(static_cast<float>(n->w));
      push(static_cast<float>(n->h));
      push(static_cast<float>(n->ox));
      push(static_cast<float>(n->oy));
      push(static_cast<float>(fill));
      push(static_cast<float>(n->strokeWidth > 0 ? stroke : -1));
      push(static_cast<float>(n->strokeWidth));
      push(static_cast<float>(n->radius));
      return;
    }
    case Kind::Text: {
      if (n->text.empty()) return;
      int color = parseColor(n->textStyle.color);
      // An unreadable text colour becomes white, where a rectangle's fill would be left out.
      uint32_t c =
          mixColor(color < 0 ? 0xffffff : static_cast<uint32_t>(color), s.tintColor, s.tintAmount);
      int style = styleId(n->textStyle, c);
      int id = stringId(n->text);
      setTransform(s.m, s.alpha);
      push(kText);
      push(static_cast<float>(id));
      push(static_cast<float>(style));
      push(static_cast<float>(n->textStyle.w));
      push(static_cast<float>(n->textStyle.h));
      push(static_cast<float>(rasterScale(s.m)));
      return;
    }
    // Other kinds draw nothing themselves; drawContent() still goes on to their children.
    default: return;
  }
}

}  // namespace platform::web
