#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

namespace platform {

class DisplayObject;

enum class Kind { Container, Clip, Button, Text, Picture, Rect };

// The numeric properties that tweens and the driver set by name; a name is looked up once.
enum class Prop { none, x, y, scaleX, scaleY, rotation, alpha, width, height, tintAmount };
Prop propFromName(std::string_view name);  // Prop::none for a name that is no property

struct TextStyle {
  double w = 0, h = 0;  // the field's box, top-left at the origin
  double size = 32;     // font size in design units
  std::string color = "#ffffff";
  std::string align = "left";  // left, center, right
  bool bold = false;
  std::string font = "sans-serif";
};

// A tap as it bubbles from the element hit up through its ancestors.
struct TapEvent {
  DisplayObject* target = nullptr;         // the element hit
  DisplayObject* currentTarget = nullptr;  // the element whose handler runs
  std::string targetName;                  // name of the element hit (a button, or a part)
  bool handled = false;                    // some handler ran
};

// What a drawn table says to a player who does not see it (a pay chart): a caption, the column
// headings, the rows cell by cell, and the sentences read after it.
struct SpokenTable {
  std::string caption;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> notes;
};

// What an element is and how it looks and sits, apart from its place in the tree, its frames and
// its handlers: plain values, copied whole when an artwork class is stamped out.
struct DisplayProps {
  Kind kind = Kind::Container;
  std::string name;
  std::string className;  // the artwork class it was made from, if any

  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
  bool visible = true;
  bool mouseEnabled = true;   // the element itself takes taps
  bool mouseChildren = true;  // its children take taps
  // Where a finger reaches it, in its own space, when that differs from what is drawn (a small
  // button's area reaching beyond its art). Hit-testing uses it in place of the drawn bounds.
  std::optional<Rect> touchArea;
  // A control's name as a person understands it ("Spin", "Bet up"), for assistive technology; a
  // clip may name each frame (frame 1 first). Empty: not a control anyone names.
  std::vector<std::string> say;
  // A table the element draws, read as one while the element is shown.
  std::shared_ptr<const SpokenTable> spokenTable;

  // Full colour tint: the colour mixed over the element by tintAmount (0 none, 1 full).
  uint32_t tintColor = 0xffffff;
  double tintAmount = 0;

  // Pictures and rectangles: size, registration point, look.
  std::string picture;
  double w = 0, h = 0, ox = 0, oy = 0;
  std::string fill = "#ffffff", stroke;
  double strokeWidth = 0, radius = 0;

  // Text fields.
  std::string text;
  TextStyle textStyle;

  // Reel window: when set, children are drawn only inside `window` (in this element's parent
  // coordinates), the window is filled white where nothing is drawn, and the content repeats
  // vertically every wrapPeriod units (0: no wrap).
  std::optional<Rect> window;
  double wrapPeriod = 0;

  // Clip frames this element exists on inside its parent clip (0: all frames).
  int firstFrame = 0, lastFrame = 0;
};

// One node of the display tree: container, clip with frames, button, text field, picture or
// rectangle. Flash's vocabulary (addChild, getChildByName, gotoAndStop, currentFrame).
class DisplayObject : public DisplayProps, public std::enable_shared_from_this<DisplayObject> {
 public:
  using Ptr = std::shared_ptr<DisplayObject>;

  explicit DisplayObject(Kind k = Kind::Container) { kind = k; }
  static Ptr create(Kind kind = Kind::Container, std::string name = "");
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;
  // Children held elsewhere (a tap's chain, a tween) outlive it with no parent.
  virtual ~DisplayObject();

  // What assistive technology calls it on the current frame (from say).
  std::string spokenName() const;

  std::function<void(TapEvent&)> onTap;
  // Gestures (platform/gesture.h): like taps, the nearest element up from the one pressed that has
  // a handler takes them. A swipe's direction is -1 leftwards, +1 rightwards.
  std::function<void()> onLongPress;
  std::function<void(int direction)> onSwipe;

  // --- tree ---
  DisplayObject* parent() const { return parent_; }
  DisplayObject* root();
  Ptr addChild(Ptr child);
  Ptr addChildAt(Ptr child, size_t index);
  bool removeChild(DisplayObject* child);  // false when it is not a child
  bool removeFromParent();
  Ptr self() { return shared_from_this(); }
  // Children that exist on the current frame, in drawing order.
  std::vector<DisplayObject*> children() const;
  const std::vector<Ptr>& allChildren() const { return children_; }
  size_t numChildren() const { return children().size(); }
  DisplayObject* getChildAt(size_t index) const;
  DisplayObject* getChildByName(std::string_view name) const;
  Ptr childPtr(std::string_view name) const;
  // "buttonCont.spinBtn": children by name, one dot per level.
  DisplayObject* find(std::string_view dottedPath);
  bool exists(const DisplayObject* child) const;  // a child present on the current frame
  bool contains(const DisplayObject* descendant) const;
  std::string pathFrom(const DisplayObject* ancestor) const;

  // --- clip frames ---
  int currentFrame() const { return frame_; }
  int totalFrames() const { return totalFrames_; }
  std::string currentLabel() const;  // the label of the current frame, or ""
  std::optional<int> frameOfLabel(std::string_view label) const;
  void setFrames(int total, std::map<std::string, int> labels);
  const std::map<std::string, int>& labels() const { return labels_; }
  void gotoAndStop(int frame);
  bool gotoAndStop(std::string_view label);  // false (and no change) for an unknown label
  void gotoAndPlay(int frame);
  void play() { setPlaying(totalFrames_ > 1); }
  void stop() { setPlaying(false); }
  bool isPlaying() const { return playing_; }
  // Advances a playing clip at the artwork's frame rate, looping.
  void stepFrames(double dtMs, double frameRate);
  // How long until a playing clip moves on to its next frame at that rate.
  double msToNextFrame(double frameRate) const {
    return std::max(0.0, 1000.0 / frameRate - frameAccumMs_);
  }

  // --- geometry ---
  Matrix localMatrix() const { return Matrix::fromTransform(x, y, scaleX, scaleY, rotation); }
  Matrix matrixTo(const DisplayObject* ancestor) const;  // own space -> ancestor's space
  Rect ownBounds() const;                                // own geometry, untransformed
  Rect contentBounds() const;                            // own and children's, in own space
  Rect boundsIn(const DisplayObject* space) const;
  // What is drawn and shown now, in `space`: hidden children (a badge shown in some modes only)
  // left out, as a player sees the element.
  Rect shownBoundsIn(const DisplayObject* space) const;
  Rect touchBoundsIn(const DisplayObject* space) const;  // the touch area, else the drawn bounds
  double width() const;                                  // in the parent's space
  double height() const;
  void setWidth(double w);  // by scaling
  void setHeight(double h);

  // Numeric properties by name, for tweens and the driver.
  std::optional<double> getProperty(std::string_view prop) const {
    return getProperty(propFromName(prop));
  }
  bool setProperty(std::string_view prop, double value) {
    return setProperty(propFromName(prop), value);
  }
  std::optional<double> getProperty(Prop prop) const;
  bool setProperty(Prop prop, double value);

  // Visible here and in every ancestor up to `upTo` (exclusive), or the root.
  bool visibleOnPath(const DisplayObject* upTo = nullptr) const;

 private:
  void applyFrame();
  void setPlaying(bool on);
  DisplayObject* parent_ = nullptr;
  std::vector<Ptr> children_;
  int frame_ = 1;
  int totalFrames_ = 1;
  std::map<std::string, int> labels_;
  bool playing_ = false;
  size_t playingSlot_ = 0;  // its place in playingClips() while playing
  double frameAccumMs_ = 0;
};

// Every clip of this thread that is playing, on the stage or not, in no particular order: a frame
// steps those of them that are present instead of walking the whole tree. A game's clips are
// played, stopped and destroyed on the thread that runs its runtime.
const std::vector<DisplayObject*>& playingClips();

// Counts children added to and removed from elements of this thread (an element destroyed with
// children counts too): what was found by name is found the same way while it stands still.
uint64_t childChanges();

// Walks the tree below `node` (present children only).
void forEachPresent(DisplayObject* node, const std::function<void(DisplayObject*)>& fn);

// The topmost visible element under `p` (in `root`'s space) that takes taps, or null.
// Buttons are hit as a whole; elements with taps disabled are passed through.
DisplayObject* hitTest(DisplayObject* root, Point p);

// Delivers a tap to `target` and bubbles it up to the root. Returns whether a handler ran.
bool dispatchTap(DisplayObject* target);

}  // namespace platform
