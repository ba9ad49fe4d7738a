#include "platform/element_cache.h"

#include <cstring>

namespace platform {

namespace {
// The length and the first and last eight characters: the paths of one screen differ there
// (reel1, reel2; buttonCont.spinBtn, buttonCont.betOneBtn), at a small part of a full hash's cost.
uint64_t quickKey(std::string_view path) {
  uint64_t head = 0, tail = 0;
  const size_t n = path.size() < 8 ? path.size() : 8;
  std::memcpy(&head, path.data(), n);
  std::memcpy(&tail, path.data() + path.size() - n, n);
  uint64_t k = head * 0x9E3779B97F4A7C15ull ^ (tail + path.size());
  return k ^ (k >> 29);
}
}  // namespace

DisplayObject* ElementCache::find(std::string_view path) {
  if (path.empty()) return &root_;
  const uint64_t key = quickKey(path);
  auto [it, added] = entries_.try_emplace(key);
  Entry& e = it->second;
  if (added) {
    e.path = std::string(path);
  } else if (e.path != path) {
    return root_.find(path);  // another path with the same hash keeps the place
  }
  if (added || !stillRight(e)) walk(e);
  return e.found;
}

bool ElementCache::stillRight(const Entry& e) const {
  if (!e.found || e.changes != childChanges()) return false;
  const std::string_view path = e.path;
  for (const Level& l : e.levels)
    if (l.parent->currentFrame() != l.frame || l.child->name != path.substr(l.nameAt, l.nameSize))
      return false;
  return true;
}

// DisplayObject::find's walk, noting what the answer depends on.
void ElementCache::walk(Entry& e) {
  e.levels.clear();
  e.changes = childChanges();
  std::string_view rest = e.path;
  DisplayObject* node = &root_;
  size_t at = 0;
  while (node && !rest.empty()) {
    const size_t dot = rest.find('.');
    const std::string_view part = rest.substr(0, dot);
    DisplayObject* child = node->getChildByName(part);
    if (child)
      e.levels.push_back({node, node->currentFrame(), child, static_cast<uint32_t>(at),
                          static_cast<uint32_t>(part.size())});
    node = child;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
    at += dot + 1;
  }
  e.found = node;
}

}  // namespace platform
