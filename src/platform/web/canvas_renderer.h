#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display_object.h"
#include "platform/stage.h"

namespace platform::web {

// Turns the display tree into a flat list of canvas operations, one frame at a time, and hands the
// list to the page's JavaScript, which replays it on the 2D context. Matrices are resolved here
// (design units to canvas pixels), so the page only sets transforms and draws. Texts, picture ids
// and text styles cross the boundary once, as numbered strings.
//
// The list is a float array of records: an opcode, then its operands. Each drawn leaf and each
// reel window is preceded by its own transform record.
class CanvasRenderer {
 public:
  // Each opcode's comment names its operands, up to a ';' (the page's web/site/ops.js holds the
  // same table, and a unit test holds the two together).
  enum Op : int {
    kTransform = 1,  // a b c d e f alpha
    kPicture = 2,    // pictureId w h ox oy rasterScale tintColor tintAmount
    kRect = 3,       // w h ox oy fill stroke strokeWidth radius; colours as 0xrrggbb, -1 none
    kText = 4,       // textId styleId w h rasterScale
    kClipBegin = 5,  // x y w h; fill the rectangle white and clip to it (current transform)
    kClipEnd = 6,    // ; the clip of the matching kClipBegin ends
  };

  // Builds the operations of one frame of the stage and hands them to the page. Now and then
  // (and whenever the screens under the root change) it also lists every picture in the tree,
  // shown or not, with the scale it has there, so that the page can make their bitmaps while
  // it is idle rather than on the frame that first shows them.
  void draw(Stage& stage);
  const std::vector<float>& commands() const { return cmds_; }
  // The last list of pictures: per picture pictureId w h a b c d.
  const std::vector<float>& pictures() const { return prep_; }
  // Forget the strings sent so far (the page was told to forget them too).
  void resetStrings();

 private:
  struct State {
    Matrix m;
    double alpha;
    uint32_t tintColor;
    double tintAmount;
    // Inside a reel window: the window on the canvas. Leaves wholly outside it are left out
    // (most of a strip is out of sight at any moment).
    bool windowed = false;
    Rect window;
  };
  void drawNode(DisplayObject* n, const State& parent);
  void drawContent(DisplayObject* n, const State& s);
  void drawLeaf(DisplayObject* n, const State& s);
  static bool outOfSight(const DisplayObject* n, const State& s, double margin);
  void setTransform(const Matrix& m, double alpha);
  int stringId(const std::string& s);
  int styleId(const TextStyle& style, uint32_t color);
  void push(float v) { cmds_.push_back(v); }
  void listPictures(DisplayObject* n, const Matrix& parent);

  std::vector<float> cmds_;
  std::vector<float> prep_;
  std::vector<const DisplayObject*> screens_;  // the root's children when pictures were last listed
  int framesSinceListed_ = 0;
  std::unordered_map<std::string, int> strings_;
  // The styles sent so far, found by their fields (a key string is built only for a new one).
  struct SentStyle {
    bool bold;
    double size;
    uint32_t color;
    std::string align, font;
    int id;
  };
  std::vector<SentStyle> styles_;
  int nextString_ = 1;
  int nextStyle_ = 1;
};

// Colour helpers shared with the backend: "#rrggbb" to 0xrrggbb (-1 for none), and the full
// colour tint mix of a colour.
int parseColor(const std::string& css);
uint32_t mixColor(uint32_t c, uint32_t tint, double amount);

}  // namespace platform::web
