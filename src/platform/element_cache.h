#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/display_object.h"

namespace platform {

// Elements found by dotted path below one root, kept for the next look-up of the same path. An
// answer is reused only while nothing that decides it changed: no child added to or removed from
// any element of this thread, the same frame on each element along the path and the same names on
// it; otherwise the path is walked again. Paths not found are walked every time.
class ElementCache {
 public:
  explicit ElementCache(DisplayObject& root) : root_(root) {}
  DisplayObject* find(std::string_view path);

 private:
  struct Level {
    const DisplayObject* parent;
    int frame;
    const DisplayObject* child;
    uint32_t nameAt, nameSize;  // the child's name in the path
  };
  struct Entry {
    std::string path;
    std::vector<Level> levels;
    DisplayObject* found = nullptr;
    uint64_t changes = 0;
  };
  bool stillRight(const Entry& e) const;
  void walk(Entry& e);
  DisplayObject& root_;
  std::unordered_map<uint64_t, Entry> entries_;  // by a quick key of the path
};

}  // namespace platform
