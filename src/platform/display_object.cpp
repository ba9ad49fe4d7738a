/*
 * Keeps the tree of elements that make up the stage, and answers where they are, which frame they
 * show and which one a tap reaches. A parent holds its children by shared pointer, while a child
 * points back with a plain pointer that is cleared when either side lets go. Lookups, bounds and
 * hit tests pass over children that are absent on the parent's current frame. Coordinates climb
 * the tree through local matrices, and hitTest() goes down through their inverses. A tap then goes
 * up from the element found to the nearest handler. The list of playing clips and the change
 * counter are shared by the trees of one thread.
 */
#include "platform/display_object.h"

#include <algorithm>
#include <cassert>

namespace platform {

namespace {
// Per thread, like the runtime that steps them: each game runs on its own thread.
thread_local std::vector<DisplayObject*> playing;
// Grows with each child added or removed, and when an element dies with children, so two equal
// readings mean that no child list changed in between.
thread_local uint64_t changes = 0;
}  // namespace

const std::vector<DisplayObject*>& playingClips() { return playing; }

uint64_t childChanges() { return changes; }

// Each clip remembers its slot, so stopping needs no search, but the order is not kept: stopping A
// in A, B, C leaves C, B. A loop over playingClips() that stops a clip must expect another one in
// its slot.
void DisplayObject::setPlaying(bool on) {
  if (on == playing_) return;
  playing_ = on;
  if (on) {
    playingSlot_ = playing.size();
    playing.push_back(this);
  } else {
    // The last clip takes the freed place.
    DisplayObject* last = playing.back();
    playing[playingSlot_] = last;
    last->playingSlot_ = playingSlot_;
    playing.pop_back();
  }
}

// An unknown name gives none, which getProperty() answers with nothing and setProperty() with
// false.
Prop propFromName(std::string_view p) {
  if (p == "x") return Prop::x;
  if (p == "y") return Prop::y;
  if (p == "scaleX") return Prop::scaleX;
  if (p == "scaleY") return Prop::scaleY;
  if (p == "rotation") return Prop::rotation;
  if (p == "alpha") return Prop::alpha;
  if (p == "width") return Prop::width;
  if (p == "height") return Prop::height;
  if (p == "tintAmount") return Prop::tintAmount;
  return Prop::none;
}

DisplayObject::Ptr DisplayObject::create(Kind kind, std::string name) {
  auto p = std::make_shared<DisplayObject>(kind);
  p->name = std::move(name);
  return p;
}

DisplayObject* DisplayObject::root() {
  DisplayObject* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

DisplayObject::Ptr DisplayObject::addChild(Ptr child) {
  return addChildAt(std::move(child), children_.size());
}

// The index counts all children, including those absent on the current frame, unlike the one of
// getChildAt().
DisplayObject::Ptr DisplayObject::addChildAt(Ptr child, size_t index) {
  assert(child && child.get() != this && "addChild needs another element");
  if (child->parent_) child->removeFromParent();
  // Limited after the removal, which may have shortened this same list: moving the first of three
  // children to index 3 leaves two, so it goes in at 2, the end.
  index = std::min(index, children_.size());
  child->parent_ = this;
  ++changes;
  children_.insert(children_.begin() + static_cast<long>(index), child);
  return child;
}

// The child may be destroyed here if the tree held the last reference, so a caller that still
// needs it must hold a Ptr.
bool DisplayObject::removeChild(DisplayObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const Ptr& c) { return c.get() == child; });
  if (it == children_.end()) return false;
  Ptr keep = *it;  // released after the erase, not during it
  keep->parent_ = nullptr;
  ++changes;
  children_.erase(it);
  return true;
}

bool DisplayObject::removeFromParent() { return parent_ && parent_->removeChild(this); }

// A firstFrame of 0 means present on every frame, and a lastFrame of 0 means on firstFrame alone:
// 3 and 0 give frame 3, 3 and 5 give frames 3 to 5.
bool DisplayObject::exists(const DisplayObject* c) const {
  if (!c || c->parent_ != this) return false;
  if (c->firstFrame == 0) return true;
  int last = c->lastFrame == 0 ? c->firstFrame : c->lastFrame;
  return frame_ >= c->firstFrame && frame_ <= last;
}

std::vector<DisplayObject*> DisplayObject::children() const {
  std::vector<DisplayObject*> out;
  out.reserve(children_.size());
  for (auto& c : children_)
    if (exists(c.get())) out.push_back(c.get());
  return out;
}

DisplayObject* DisplayObject::getChildAt(size_t index) const {
  auto c = children();
  return index < c.size() ? c[index] : nullptr;
}

namespace {
// Siblings' names often differ only at the end (reel1, reel2, reel3): that is compared first.
bool named(const std::string& name, std::string_view n) {
  // The sizes are equal by then, so the check for an empty n also protects name.back().
  return name.size() == n.size() && (n.empty() || name.back() == n.back()) && name == n;
}
}  // namespace

// Children on different frames may share a name; the one present on the current frame is found.
DisplayObject* DisplayObject::getChildByName(std::string_view n) const {
  for (auto& c : children_)
    if (named(c->name, n) && exists(c.get())) return c.get();
  return nullptr;
}

DisplayObject::Ptr DisplayObject::childPtr(std::string_view n) const {
  for (auto& c : children_)
    if (named(c->name, n) && exists(c.get())) return c;
  return nullptr;
}

// Follows names joined by dots, one level for each: "a.b" is the child b of the child a. An empty
// path gives the element itself, and a missing step gives null.
DisplayObject* DisplayObject::find(std::string_view path) {
  DisplayObject* node = this;
  while (node && !path.empty()) {
    size_t dot = path.find('.');
    std::string_view part = path.substr(0, dot);
    node = node->getChildByName(part);
    if (dot == std::string_view::npos) break;
    path.remove_prefix(dot + 1);
  }
  return node;
}

DisplayObject::~DisplayObject() {
  // The playing list holds plain pointers, so the clip must leave it before it is gone. Children
  // held elsewhere live on without a parent.
  setPlaying(false);
  if (!children_.empty()) ++changes;
  for (auto& c : children_) c->parent_ = nullptr;
}

bool DisplayObject::contains(const DisplayObject* d) const {
  for (; d; d = d->parent_)
    if (d == this) return true;
  return false;
}

// The ancestor's own name is left out. If it is not above this element, the path starts at the
// root's name.
std::string DisplayObject::pathFrom(const DisplayObject* ancestor) const {
  std::string out;
  for (const DisplayObject* n = this; n && n != ancestor; n = n->parent_)
    out = out.empty() ? n->name : std::string(n->name).append(".").append(out);
  return out;
}

// Only a label set exactly on the current frame counts; between labels the answer is empty.
std::string DisplayObject::currentLabel() const {
  for (auto& [label, f] : labels_)
    if (f == frame_) return label;
  return "";
}

std::optional<int> DisplayObject::frameOfLabel(std::string_view label) const {
  auto it = labels_.find(std::string(label));
  if (it == labels_.end()) return std::nullopt;
  return it->second;
}

void DisplayObject::setFrames(int total, std::map<std::string, int> labels) {
  totalFrames_ = std::max(1, total);
  labels_ = std::move(labels);
  frame_ = std::clamp(frame_, 1, totalFrames_);
}

void DisplayObject::gotoAndStop(int f) {
  frame_ = std::clamp(f, 1, totalFrames_);
  setPlaying(false);
  // Drops the part of a frame already waited, so that gotoAndPlay() shows its first frame for the
  // full time.
  frameAccumMs_ = 0;
}

// An unknown label changes nothing, and a playing clip plays on.
bool DisplayObject::gotoAndStop(std::string_view label) {
  auto f = frameOfLabel(label);
  if (!f) return false;
  gotoAndStop(*f);
  return true;
}

void DisplayObject::gotoAndPlay(int f) {
  gotoAndStop(f);
  play();
}

// Time short of a whole frame is carried over: at 30 frames a second, 50 ms moves one frame and
// keeps about 16.7 ms. After the last frame comes frame 1.
void DisplayObject::stepFrames(double dtMs, double frameRate) {
  if (!playing_ || frameRate <= 0) return;
  frameAccumMs_ += dtMs;
  double frameMs = 1000.0 / frameRate;
  while (frameAccumMs_ >= frameMs) {
    frameAccumMs_ -= frameMs;
    frame_ = frame_ >= totalFrames_ ? 1 : frame_ + 1;
  }
}

// Each parent's matrix goes on the left, so a point passes through the element's own transform
// first. The ancestor's transform is not included; with null, the root's is.
Matrix DisplayObject::matrixTo(const DisplayObject* ancestor) const {
  Matrix m;
  for (const DisplayObject* n = this; n && n != ancestor; n = n->parent_) m = n->localMatrix() * m;
  return m;
}

Rect DisplayObject::ownBounds() const {
  switch (kind) {
    case Kind::Picture:
    // The origin lies ox, oy inside the box: with w 100 and ox 50, it reaches from -50 to 50.
    case Kind::Rect: return {-ox, -oy, w, h};
    case Kind::Text: return {0, 0, textStyle.w, textStyle.h};
    default: return {};
  }
}

// Measured in the element's own space, hidden children included. The window is given in the
// parent's space, so it is taken back through the local matrix, and it replaces the content's box.
Rect DisplayObject::contentBounds() const {
  Rect r = ownBounds();
  for (DisplayObject* c : children()) {
    Rect cb = c->contentBounds();
    if (cb.empty()) continue;
    r = r.united(c->localMatrix().applyRect(cb));
  }
  if (window) {
    // Only the window is ever seen of a masked element.
    Rect wl = localMatrix().inverted().applyRect(*window);
    return wl;
  }
  return r;
}

Rect DisplayObject::boundsIn(const DisplayObject* space) const {
  return matrixTo(space).applyRect(contentBounds());
}

// Unlike boundsIn(), this leaves out hidden children and measures each box straight in the target
// space, so nested rotations do not widen it step by step. The element's own visible flag is not
// looked at.
Rect DisplayObject::shownBoundsIn(const DisplayObject* space) const {
  if (window) return boundsIn(space);
  Rect r = matrixTo(space).applyRect(ownBounds());
  for (DisplayObject* c : children()) {
    if (!c->visible) continue;
    const Rect cb = c->shownBoundsIn(space);
    if (cb.empty()) continue;
    // A container has no box of its own, so the first child's box is taken as it is.
    r = r.empty() ? cb : r.united(cb);
  }
  return r;
}

// One entry for each frame, the last one serving all later frames: with two entries, frame 5
// speaks the second.
std::string DisplayObject::spokenName() const {
  if (say.empty()) return "";
  size_t i = static_cast<size_t>(std::max(1, frame_) - 1);
  return say[std::min(i, say.size() - 1)];
}

Rect DisplayObject::touchBoundsIn(const DisplayObject* space) const {
  return matrixTo(space).applyRect(touchArea ? *touchArea : contentBounds());
}

double DisplayObject::width() const { return localMatrix().applyRect(contentBounds()).w; }
double DisplayObject::height() const { return localMatrix().applyRect(contentBounds()).h; }

// Divides by the width before the element's own scale: content 200 wide set to 100 gives scaleX
// 0.5. Empty content leaves the scale alone.
void DisplayObject::setWidth(double v) {
  double natural = contentBounds().w;
  if (natural > 0) scaleX = v / natural;
}

void DisplayObject::setHeight(double v) {
  double natural = contentBounds().h;
  if (natural > 0) scaleY = v / natural;
}

std::optional<double> DisplayObject::getProperty(Prop p) const {
  switch (p) {
    case Prop::x: return x;
    case Prop::y: return y;
    case Prop::scaleX: return scaleX;
    case Prop::scaleY: return scaleY;
    case Prop::rotation: return rotation;
    case Prop::alpha: return alpha;
    case Prop::width: return width();
    case Prop::height: return height();
    case Prop::tintAmount: return tintAmount;
    case Prop::none: break;
  }
  return std::nullopt;
}

bool DisplayObject::setProperty(Prop p, double v) {
  switch (p) {
    case Prop::x: x = v; break;
    case Prop::y: y = v; break;
    case Prop::scaleX: scaleX = v; break;
    case Prop::scaleY: scaleY = v; break;
    case Prop::rotation: rotation = v; break;
    case Prop::alpha: alpha = v; break;
    case Prop::width: setWidth(v); break;
    case Prop::height: setHeight(v); break;
    case Prop::tintAmount: tintAmount = v; break;
    case Prop::none: return false;
  }
  return true;
}

// Looks at the visible flags only, not at alpha or at presence on a frame; upTo itself is not
// checked.
bool DisplayObject::visibleOnPath(const DisplayObject* upTo) const {
  for (const DisplayObject* n = this; n && n != upTo; n = n->parent_)
    if (!n->visible) return false;
  return true;
}

// Calls fn on a parent before its children; hidden elements are visited too.
void forEachPresent(DisplayObject* node, const std::function<void(DisplayObject*)>& fn) {
  fn(node);
  // By index and without a copy: this runs over the whole tree every frame.
  const auto& kids = node->allChildren();
  for (size_t i = 0; i < kids.size(); ++i)
    if (node->exists(kids[i].get())) forEachPresent(kids[i].get(), fn);
}

namespace {
// Finds the topmost element under a point given in the parent's space, or null. The window is
// tested before the point is converted, since it lies in that same space. Later children lie on
// top, so they are tried from last to first, and before the element itself.
DisplayObject* hitNode(DisplayObject* n, Point parentPoint) {
  if (!n->visible) return nullptr;
  if (n->window && !n->window->contains(parentPoint)) return nullptr;
  Matrix m = n->localMatrix();
  if (!m.invertible()) return nullptr;  // scaled to nothing: it covers no point at all
  Point p = m.inverted().apply(parentPoint);
  if (n->kind == Kind::Button) {
    // A button answers as a whole, without asking its children. A disabled one gives null, so the
    // tap can reach what lies beneath.
    return n->mouseEnabled && (n->touchArea ? *n->touchArea : n->contentBounds()).contains(p)
               ? n
               : nullptr;
  }
  // Any other element with a touch area takes the taps inside it, through its parts.
  if (n->touchArea) {
    // The touch area also bounds the children: outside it, or with the mouse disabled, none of
    // them is asked.
    if (!n->mouseEnabled || !n->touchArea->contains(p)) return nullptr;
    if (n->mouseChildren) {
      auto kids = n->children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (DisplayObject* h = hitNode(*it, p)) return h;
    }
    return n;
  }
  if (n->mouseChildren) {
    auto kids = n->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (DisplayObject* h = hitNode(*it, p)) return h;
  }
  // Only the element's own box counts here, so taps in the gaps of a plain container fall through
  // it.
  if (n->mouseEnabled && !n->ownBounds().empty() && n->ownBounds().contains(p)) return n;
  return nullptr;
}
}  // namespace

// The root itself is never the answer; a point that meets none of its children gives null.
DisplayObject* hitTest(DisplayObject* root, Point p) {
  // The root's own transform is not applied: p is in the root's space.
  if (!root->visible) return nullptr;
  auto kids = root->children();
  if (root->mouseChildren)
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (DisplayObject* h = hitNode(*it, p)) return h;
  return nullptr;
}

// Goes from the target up to the root and stops at the first handler. False means that there was
// no target, as when hitTest() found nothing, or no handler on the way.
bool dispatchTap(DisplayObject* target) {
  if (!target) return false;
  TapEvent e;
  e.target = target;
  e.targetName = target->name;
  // The chain is held so that a handler may remove elements (even itself) from the tree.
  std::vector<DisplayObject::Ptr> chain;
  for (DisplayObject* n = target; n; n = n->parent()) chain.push_back(n->self());
  for (auto& n : chain) {
    if (!n->onTap) continue;
    e.currentTarget = n.get();
    // Copied so that the handler may replace or clear onTap while it runs.
    auto handler = n->onTap;
    handler(e);
    e.handled = true;
    break;  // the nearest handler takes the tap
  }
  return e.handled;
}

}  // namespace platform
