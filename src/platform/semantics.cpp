#include "platform/semantics.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// The indices from the root down to `n`: comparing two of them tells which is drawn above.
std::vector<size_t> drawPath(const DisplayObject* n) {
  std::vector<size_t> path;
  for (; n && n->parent(); n = n->parent()) {
    const auto& kids = n->parent()->allChildren();
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i].get() == n) path.push_back(i);
  }
  std::reverse(path.begin(), path.end());
  return path;
}

bool drawnAbove(const DisplayObject* a, const DisplayObject* b) {
  auto pa = drawPath(a), pb = drawPath(b);
  return std::lexicographical_compare(pb.begin(), pb.end(), pa.begin(), pa.end());
}

DisplayObject* handlerOf(DisplayObject* hit) {
  while (hit && !hit->onTap) hit = hit->parent();
  return hit;
}

bool takesTapsOnPath(const DisplayObject* n, const DisplayObject* root) {
  if (!n->mouseEnabled) return false;
  for (const DisplayObject* p = n->parent(); p && p != root; p = p->parent())
    if (!p->mouseChildren) return false;
  return true;
}
}  // namespace

std::vector<SemanticControl> semanticsOf(DisplayObject* stageRoot, const DisplayObject* pathsFrom) {
  std::vector<SemanticControl> out;
  forEachPresent(stageRoot, [&](DisplayObject* n) {
    if (n->say.empty() || !n->visibleOnPath(stageRoot)) return;
    const Rect area = n->touchBoundsIn(stageRoot);
    if (area.empty()) return;
    const Point centre{area.x + area.w / 2, area.y + area.h / 2};
    DisplayObject* hit = hitTest(stageRoot, centre);
    DisplayObject* taker = handlerOf(hit);
    const bool reaches = taker == n;
    // Not reached: covered by something above it (a page, its backdrop), or only not taking taps.
    if (!reaches && hit && !n->contains(hit) && drawnAbove(hit, n)) return;
    SemanticControl c;
    c.name = n->spokenName();
    c.path = n->pathFrom(pathsFrom);
    c.area = area;
    c.enabled = reaches && takesTapsOnPath(n, stageRoot);
    out.push_back(std::move(c));
  });
  // Reading order: by the middle's height, then rows (controls whose middles lie within half the
  // row's first control of it) left to right.
  // Both sorts go through one comparator type, so the sort is compiled once (the web build's
  // module carries each instantiation).
  struct ByKey {
    double (*key)(const SemanticControl&);
    bool operator()(const SemanticControl& a, const SemanticControl& b) const {
      return key(a) < key(b);
    }
  };
  constexpr auto middle = [](const SemanticControl& c) { return c.area.y + c.area.h / 2; };
  constexpr auto left = [](const SemanticControl& c) { return c.area.x; };
  std::stable_sort(out.begin(), out.end(), ByKey{middle});
  for (size_t row = 0; row < out.size();) {
    size_t end = row + 1;
    while (end < out.size() && middle(out[end]) - middle(out[row]) <= out[row].area.h / 2) ++end;
    std::stable_sort(out.begin() + static_cast<long>(row), out.begin() + static_cast<long>(end),
                     ByKey{left});
    row = end;
  }
  return out;
}

Json semanticsJson(const Stage& stage, const DisplayObject* pathsFrom) {
  Json list;
  list.array();
  const Matrix toDevice = stage.designToDevice();
  for (const auto& s : semanticsOf(stage.root.get(), pathsFrom)) {
    Json j;
    j.set("name", s.name);
    j.set("path", s.path);
    j.set("enabled", s.enabled);
    j.set("design", rectJson(s.area));
    j.set("device", rectJson(toDevice.applyRect(s.area)));
    list.push(std::move(j));
  }
  return list;
}

Json spokenTablesJson(const Stage& stage, const DisplayObject* pathsFrom) {
  Json list;
  list.array();
  DisplayObject* root = stage.root.get();
  const auto strings = [](const std::vector<std::string>& v) {
    Json a;
    a.array();
    for (const auto& s : v) a.push(Json(s));
    return a;
  };
  forEachPresent(root, [&](DisplayObject* n) {
    if (!n->spokenTable || !n->visibleOnPath(root)) return;
    const SpokenTable& t = *n->spokenTable;
    Json j;
    j.set("path", n->pathFrom(pathsFrom));
    j.set("caption", t.caption);
    j.set("columns", strings(t.columns));
    Json rows;
    rows.array();
    for (const auto& r : t.rows) rows.push(strings(r));
    j.set("rows", std::move(rows));
    j.set("notes", strings(t.notes));
    list.push(std::move(j));
  });
  return list;
}

Json rectJson(const Rect& r) {
  Json j;
  j.set("x", r.x);
  j.set("y", r.y);
  j.set("w", r.w);
  j.set("h", r.h);
  return j;
}

}  // namespace platform
