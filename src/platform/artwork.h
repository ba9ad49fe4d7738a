#pragma once
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display_object.h"
#include "platform/json.h"

namespace platform {

struct PictureInfo {
  double w = 0, h = 0;
  std::string svg;
};

// The artwork library: classes of elements by name, the pictures they draw and the sounds.
class ArtworkLibrary {
 public:
  // Throws std::runtime_error naming the bad key.
  void load(const std::string& jsonText);
  bool loaded() const { return !classes_.empty(); }

  bool hasClass(const std::string& className) const { return classes_.count(className) > 0; }
  // A new instance with its named children, frames and labels. Throws for an unknown class.
  DisplayObject::Ptr create(const std::string& className) const;
  // An element described inline (the same keys as a class's children).
  DisplayObject::Ptr build(const Json& element) const;

  const std::map<std::string, PictureInfo>& pictures() const { return pictures_; }
  const PictureInfo* picture(const std::string& id) const;
  // How long a sound plays (0 where the library gives no length); nothing for an unknown sound.
  std::optional<double> soundMs(const std::string& name) const;
  bool hasSound(const std::string& name) const { return soundLengths_.count(name) > 0; }
  const Json& soundInfo(const std::string& name) const;
  double frameRate() const { return frameRate_; }
  double stageWidth() const { return stageW_; }
  double stageHeight() const { return stageH_; }

 private:
  // An element read from the artwork once: what it is and its clip frames, and its children.
  // Instances are stamped from it without reading the artwork again.
  struct Element {
    DisplayProps props;
    int totalFrames = 0;  // clips only
    std::map<std::string, int> labels;
    bool playing = false;
    std::vector<Element> children;
  };
  Element readElement(const Json& e, int depth) const;
  DisplayObject::Ptr stamp(const Element& element) const;
  const Json& classElement(const std::string& className) const;  // fatal for an unknown class
  std::map<std::string, Json> classes_;
  // Each class as read on its first create(); a runtime and its library belong to one thread.
  mutable std::map<std::string, Element, std::less<>> readClasses_;
  std::map<std::string, PictureInfo> pictures_;
  std::map<std::string, Json> sounds_;
  std::unordered_map<std::string, double> soundLengths_;  // looked up on every sound played
  double frameRate_ = 30;
  double stageW_ = 960, stageH_ = 1708;
};

}  // namespace platform
