/*
 * Puts one small tree through a series of changes and, after each, compares what a single
 * long-lived ElementCache finds with what root->find gives. Answers kept before a change are thus
 * tested after it. The changes build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/display_object.h"
#include "platform/element_cache.h"

using namespace platform;

namespace {
DisplayObject::Ptr node(const std::string& name, int firstFrame = 0, int lastFrame = 0) {
  auto n = DisplayObject::create(Kind::Container, name);
  n->firstFrame = firstFrame;
  n->lastFrame = lastFrame;
  return n;
}
}  // namespace

// After every change to the tree the kept answers are those of a walk from the root.
TEST(ElementCache, AnswersAsAWalkDoesAfterEveryChange) {
  auto root = node("root");
  auto cont = root->addChild(node("cont"));
  auto spin = cont->addChild(node("spin"));
  auto clip = root->addChild(node("clip"));
  clip->setFrames(3, {});
  // Two children share a name on different frames, so going from frame 1 to 2 changes which face
  // is present with nothing added or renamed.
  clip->addChild(node("face", 1, 1));
  clip->addChild(node("face", 2, 3));
  ElementCache cache(*root);
  // "late" and "cont.spin.x" name nothing at first, so a remembered miss must give way once those
  // nodes are added.
  const std::vector<std::string> paths = {"cont.spin", "cont",        "clip.face",
                                          "late",      "cont.spin.x", ""};
  DisplayObject::Ptr kept;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"a same-named child put first", [&] { cont->addChildAt(node("spin"), 0); }},
      {"the first of them removed", [&] { cont->removeChild(cont->allChildren()[0].get()); }},
      {"the found one renamed", [&] { spin->name = "spun"; }},
      {"named back", [&] { spin->name = "spin"; }},
      {"a container on the way renamed", [&] { cont->name = "box"; }},
      {"renamed back", [&] { cont->name = "cont"; }},
      {"the clip on another frame", [&] { clip->gotoAndStop(2); }},
      {"the clip back on its first frame", [&] { clip->gotoAndStop(1); }},
      {"an element that was missing added", [&] { root->addChild(node("late")); }},
      {"a child under the found one", [&] { spin->addChild(node("x")); }},
      {"the found one moved elsewhere", [&] { root->addChild(spin); }},
      {"a container destroyed",
       [&] {
         // This step has to stay last: earlier ones use cont, which is null after the reset.
         kept = cont;
         root->removeChild(cont.get());
         cont.reset();
       }},
  };
  for (const auto& [what, change] : changes) {
    change();
    for (const auto& p : paths) EXPECT_EQ(cache.find(p), root->find(p)) << what << ": " << p;
    // The tree has not changed since the first pass, so this one checks the answers that pass left
    // behind.
    for (const auto& p : paths) EXPECT_EQ(cache.find(p), root->find(p)) << what << ", again: " << p;
  }
}
